// The model table: which supplies the program knows, with their limits. Read
// once at start-up from PowerType.dat.
#pragma once

#include "common/PowerType.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace ln {

// The table holds at most this many models: the record counter is one byte wide.
constexpr int kMaxPowerTypes = 256;

// Reads a model table. Throws FileFormatError for a damaged table (count out of
// range, file ending early, a number that is not one), so no entry is ever
// half-read.
std::vector<TPowerType> ReadPowerTypes(std::istream& in);

// Opens and reads the named file; a file that cannot be opened throws
// StartupFileError with the user's message.
std::vector<TPowerType> LoadPowerTypes(const std::string& fileName);

// First entry whose name equals the model text exactly, or nullptr.
const TPowerType* FindPowerType(const std::vector<TPowerType>& table, const std::string& model);

} // namespace ln

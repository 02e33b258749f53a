// The model table: text lines "name;maxV;maxI;extra;decimals;note" compiled into
// PowerType.dat (count + 1, then six string records per model).
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace ln::data {

struct ModelLine {
    std::string name, maxVoltage, maxCurrent, extra, decimals, note;
};

// Checks every line: six fields, a name of 4 or 5 characters, numbers that read
// as numbers, decimals 0..255, between 1 and 256 models.
std::vector<ModelLine> ParsePowerTypes(std::istream& source);

void WritePowerTypes(std::ostream& out, const std::vector<ModelLine>& models);

} // namespace ln::data

// The model table: text lines "name;maxV;maxI;extra;decimals;note" compiled into
// PowerType.dat (count + 1, then six string records per model).
#pragma once

#include "common/ModelTableText.h"

#include <istream>
#include <ostream>
#include <vector>

namespace ln::data {

// Every line checked as the shared reader does, with exactly six fields; a
// fault comes back as a SourceError naming the line.
std::vector<ModelTableRow> ParsePowerTypes(std::istream& source);

// Writes the fields as they stand in the source.
void WritePowerTypes(std::ostream& out, const std::vector<ModelTableRow>& models);

} // namespace ln::data

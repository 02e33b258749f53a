// A channel's points as comma-separated text: a "time_s,value" header, then one
// row per point, oldest first, with "." as the decimal point whatever the locale
// and enough digits that reading a row back gives the same doubles.
#pragma once

#include "plots/PointStore.h"

#include <ostream>
#include <string>

namespace ln {

void WritePointsCsv(std::ostream& out, const PointStore& points);

// Writes the file; throws std::runtime_error with the file name when it cannot.
void SavePointsCsv(const std::string& path, const PointStore& points);

} // namespace ln

// The rows of `ln4300-ctl log`: one reading per line, comma-separated, with a
// header line, so any spreadsheet or script reads it back.
#pragma once

#include "supply/SupplyAccess.h"

#include <chrono>
#include <string>

namespace ln::scpi {

constexpr const char* kCsvHeader = "time,seconds,voltage,current,mode";

// CV, CC, UNREG, OFF (output off), or NO-REPLY when the reading is stale.
std::string ModeText(const SupplySnapshot& snapshot);

// One row without its newline. Readings are empty when the status is stale.
std::string CsvRow(std::chrono::system_clock::time_point when, double seconds,
                   const SupplySnapshot& snapshot);

} // namespace ln::scpi

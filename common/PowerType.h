// One supply model and its limits, as the model table lists it. The panel reads
// the table; the parts that follow the panel learn the model through this record.
#pragma once

#include <cstdint>
#include <string>

namespace ln {

struct TPowerType {
    std::string Name; // as the supply reports it; four-letter names carry a trailing space
    double MaxVoltage = 0;
    double MaxCurrent = 0;
    double ExtraValue = 0; // kept for the file's sake; nothing reads it
    std::uint8_t Decimals = 0;
};

} // namespace ln

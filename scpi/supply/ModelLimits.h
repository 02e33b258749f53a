// The limits of the models the shipped model table knows, for MIN/MAX/DEF and
// for the tool's messages. Compiled in from the table's text source, so the
// programs need no data files.
#pragma once

#include <optional>
#include <string>

namespace ln::scpi {

struct ModelLimits {
    std::string name;
    double maxVoltage = 0; // V
    double maxCurrent = 0; // A
};

// `model` as the supply reports it; trailing blanks and NULs do not count.
std::optional<ModelLimits> FindModelLimits(const std::string& model);

} // namespace ln::scpi

// The limits of the models the shipped model table knows (data/PowerType.txt,
// the source of the program's PowerType.dat), for front ends that check a
// value before sending it and say what MIN/MAX mean. Compiled in, so headless
// tools need no data files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ln::core {

struct ModelLimits {
    std::string name;
    double maxVoltage = 0; // V
    double maxCurrent = 0; // A
    int decimals = 2;      // of set-point values in the step grids
};

// Every model of the table, in its order (the last one's maximum voltage is
// the program's voltage limit until a supply is recognised).
const std::vector<ModelLimits>& ShippedModels();

// `model` as the supply reports it; trailing blanks and NULs do not count.
std::optional<ModelLimits> FindModelLimits(const std::string& model);

} // namespace ln::core

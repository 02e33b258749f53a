// The ln4300-sim program's options.
#pragma once

#include "sim/SupplySimulator.h"
#include "sim/ValueText.h"

#include <string>
#include <vector>

namespace ln::sim {

struct CommandLine {
    SimulatorOptions Options;
    std::string LogPath; // empty: no traffic log; "-": standard error
    bool Help = false;
    bool Version = false;
    bool ListModels = false;
};

// Arguments without the program name. "--name value" and "--name=value" both
// work. Throws UsageError naming the option.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

} // namespace ln::sim

// Commands typed on ln4300-sim's standard input while it runs: change the load,
// toggle faults, look at the supply's state.
#pragma once

#include "sim/SupplySimulator.h"

#include <string>

namespace ln::sim {

struct ConsoleReply {
    std::string text; // what to print; "error: ..." for a rejected command
    bool quit = false;
};

ConsoleReply RunConsoleCommand(SupplySimulator& simulator, const std::string& line);

std::string ConsoleHelpText();

} // namespace ln::sim

// The command line of ln4300-ctl: common options, then one command and its own.
#pragma once

#include "ctl/RunOptions.h"
#include "supply/SupplyController.h"

#include <optional>
#include <string>

namespace ln::scpi {

enum class CtlCommand { Help, Version, Find, Status, Set, Output, Remote, Log, Run };

struct CtlOptions {
    CtlCommand command = CtlCommand::Help;
    ControllerOptions controller;
    double timeoutSeconds = 15; // to find the supply and for each answer
    // set
    std::optional<double> voltage, current;
    // output, remote
    bool on = false;
    // log
    std::string csvPath; // "-": standard output
    double intervalSeconds = 1;
    std::optional<double> durationSeconds; // none: until interrupted
    // run
    RunOptions run;
};

// Throws UsageError.
CtlOptions ParseCtlOptions(int argc, char** argv);
const char* CtlHelpText();

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitFileError = 1; // not done, for the system's reason; not a usage error
constexpr int kExitNoSupply = 2;
constexpr int kExitUsage = 64;

} // namespace ln::scpi

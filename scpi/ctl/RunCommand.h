// `ln4300-ctl run`: a parameter file's sweep, program list or GO/NG test on
// the supply, through the desktop program's own panel logic and sequences on
// the core's loop, with a line per step and a report at the end.
#pragma once

#include "ctl/CtlOptions.h"

#include <ostream>

namespace ln::scpi {

// Exit codes only a run has.
constexpr int kExitStepFailed = 3;
constexpr int kExitInterrupted = 130;

// stopFd: readable when the user asks to stop (SIGINT/SIGTERM), or -1.
int RunSequenceCommand(const CtlOptions& options, int stopFd, std::ostream& out, std::ostream& err);

} // namespace ln::scpi

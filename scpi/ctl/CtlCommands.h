// The commands of ln4300-ctl, each returning the program's exit code. Messages
// for the user go to `out` (results) and `err` (problems, progress).
#pragma once

#include "ctl/CtlOptions.h"

#include <ostream>

namespace ln::scpi {

// stopFd: readable when the user asks to stop (SIGINT/SIGTERM), or -1.
int RunCtlCommand(const CtlOptions& options, int stopFd, std::ostream& out, std::ostream& err);

} // namespace ln::scpi

// A loop for programs that have nothing to watch but the supply (and a stop
// descriptor): runs the controller until a condition holds.
#pragma once

#include "supply/SupplyController.h"

#include <functional>

namespace ln::scpi {

enum class LoopEnd { Done, Deadline, Stopped };

// Returns Done as soon as done() holds (checked before every wait), Deadline
// when `deadline` passes first, Stopped when stopFd (if >= 0) becomes readable.
LoopEnd RunController(SupplyController& controller, const std::function<bool()>& done,
                      SupplyController::Clock::time_point deadline, int stopFd);

// Milliseconds for poll() until `when`, rounded up, 0 if past, at most `cap`.
int PollTimeout(SupplyController::Clock::time_point when, int cap = 1000);

} // namespace ln::scpi

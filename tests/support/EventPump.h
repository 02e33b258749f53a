// Runs a control's events on the test's own thread: the control signals a
// descriptor and the host calls its dispatch, as a host program's loop would.
#pragma once

#include <chrono>
#include <functional>

namespace ln::test {

// Dispatches whenever eventFd() is readable until done() holds or the deadline
// passes; returns done(). No single wait is longer than slice, so that done()
// is looked at again even while no event comes.
bool DispatchUntil(const std::function<int()>& eventFd, const std::function<void()>& dispatch,
                   const std::function<bool()>& done,
                   std::chrono::steady_clock::time_point deadline,
                   std::chrono::milliseconds slice = std::chrono::milliseconds(50));

} // namespace ln::test

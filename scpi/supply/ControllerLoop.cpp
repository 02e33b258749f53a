#include "supply/ControllerLoop.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace ln::scpi {

int PollTimeout(SupplyController::Clock::time_point when, int cap) {
    const auto now = SupplyController::Clock::now();
    if (when <= now)
        return 0;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<long long>(wait, cap));
}

LoopEnd RunController(SupplyController& controller, const std::function<bool()>& done,
                      SupplyController::Clock::time_point deadline, int stopFd) {
    while (true) {
        controller.Tick();
        if (done())
            return LoopEnd::Done;
        if (SupplyController::Clock::now() >= deadline)
            return LoopEnd::Deadline;
        pollfd fds[2] = {{controller.EventFd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int timeout = PollTimeout(std::min(deadline, controller.NextDeadline()));
        const int ready = poll(fds, stopFd >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR)
            return LoopEnd::Stopped;
        if (stopFd >= 0 && (fds[1].revents & POLLIN) != 0)
            return LoopEnd::Stopped;
        if ((fds[0].revents & POLLIN) != 0)
            controller.Dispatch();
    }
}

} // namespace ln::scpi

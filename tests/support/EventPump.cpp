#include "EventPump.h"

#include <algorithm>
#include <poll.h>

namespace ln::test {

bool DispatchUntil(const std::function<int()>& eventFd, const std::function<void()>& dispatch,
                   const std::function<bool()>& done,
                   std::chrono::steady_clock::time_point deadline,
                   std::chrono::milliseconds slice) {
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return done();
        pollfd ready{eventFd(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(std::min(left, slice).count())) > 0)
            dispatch();
    }
    return true;
}

} // namespace ln::test

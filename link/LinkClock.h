// The clock that drives the control's timers. The control reads it only on its
// own thread; the serial layer stamps arrivals with it from the reader thread, so
// an implementation must be safe to read from any thread. Tests put a manual
// clock here so that seconds of reply watch or port search pass instantly.
#pragma once

#include <chrono>

namespace supplylink {

class LinkClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~LinkClock() = default;
    virtual time_point Now() const = 0;
};

// The monotonic system clock, the one the loop's timer descriptor runs on.
class SteadyLinkClock : public LinkClock {
public:
    time_point Now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace supplylink

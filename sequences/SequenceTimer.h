// A run timer of a sequence (sweep, program list, GO/NG test). The logic only
// switches it on and off and sets its interval; the window puts a real timer
// behind it and tests a fake one that a simulated clock drives.
#pragma once

#include <cstdint>

namespace ln {

class ISequenceTimer {
public:
    virtual ~ISequenceTimer() = default;
    // Setting the interval of a running timer starts its period again from now.
    virtual void SetInterval(std::int32_t ms) = 0;
    virtual std::int32_t Interval() const = 0;
    // Enabling starts a period from now; enabling a running timer changes nothing.
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

// Milliseconds for a timer from seconds: nearest whole millisecond (halves to
// even), at least minimumMs, and at most what a timer interval holds (about
// 24.8 days) so that very long delays run as long as possible instead of wrapping.
std::int32_t TimerIntervalMs(double seconds, std::int32_t minimumMs);

} // namespace ln

#include "sequences/SequenceTimer.h"

#include "common/Rounding.h"

#include <limits>

namespace ln {

std::int32_t TimerIntervalMs(double seconds, std::int32_t minimumMs) {
    const std::int64_t ms = RoundHalfEven(seconds * 1000.0);
    if (ms < minimumMs)
        return minimumMs;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(ms > kMax ? kMax : ms);
}

} // namespace ln

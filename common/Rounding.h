// Conversion of real values to whole numbers, used for millivolts, milliseconds,
// seconds and point counts alike so that every place rounds the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ln {

// Nearest integer; a value exactly halfway goes to the even neighbour.
// NaN gives 0 and values beyond the 64-bit range saturate, so callers never
// meet undefined conversions.
inline std::int64_t RoundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    constexpr double kLimit = 9223372036854775807.0; // 2^63, first value out of range
    if (value >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    // remainder() keeps the default "to nearest, ties to even" rule regardless of
    // the thread's current rounding mode.
    const double whole = value - std::remainder(value, 1.0);
    return static_cast<std::int64_t>(whole);
}

} // namespace ln

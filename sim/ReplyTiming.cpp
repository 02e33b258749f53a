#include "sim/ReplyTiming.h"

#include "common/Rounding.h"

#include <algorithm>

namespace ln::sim {

Clock::duration LineTime(std::size_t bytes, int baud) {
    if (baud <= 0)
        return Clock::duration::zero();
    const double micros = static_cast<double>(bytes) * 10.0 * 1e6 / baud;
    return std::chrono::microseconds(ln::RoundHalfEven(micros));
}

Clock::time_point ReplyWriteTime(const ReplyTiming& timing, Clock::time_point received,
                                 std::optional<Clock::time_point> lastWrite, std::size_t bytes) {
    const auto line = LineTime(bytes, timing.Baud);
    auto when = received + timing.ReplyDelay + line;
    // The silence is counted from the previous write to the first byte of this
    // block, which starts `line` before the block is complete.
    if (lastWrite)
        when = std::max(when, *lastWrite + timing.MinSilence + line);
    return when;
}

} // namespace ln::sim

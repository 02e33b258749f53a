// When a reply may go out. The host separates replies by 100 ms of line silence,
// so the simulator keeps more than that between them, and it writes each reply in
// one piece at the moment its last byte would have arrived on a real line.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace ln::sim {

using Clock = std::chrono::steady_clock;

struct ReplyTiming {
    Clock::duration ReplyDelay = std::chrono::milliseconds(30);
    int Baud = 9600;
    Clock::duration MinSilence = std::chrono::milliseconds(110);
};

// 8 data bits, no parity, 1 stop bit: 10 bit times per byte.
Clock::duration LineTime(std::size_t bytes, int baud);

// The earliest moment a block of `bytes` bytes answering a command received at
// `received` may be written, given the last write (if any).
Clock::time_point ReplyWriteTime(const ReplyTiming& timing, Clock::time_point received,
                                 std::optional<Clock::time_point> lastWrite, std::size_t bytes);

} // namespace ln::sim

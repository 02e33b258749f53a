// Groups the bytes that arrive from the host into 26-byte frames. A frame starts
// with the start byte; anything before it is line noise. A partial frame that sits
// idle longer than the gap is abandoned, so one lost byte cannot shift every
// following frame.
#pragma once

#include "link/SupplyFrame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ln::sim {

using Clock = std::chrono::steady_clock;

struct AssembledInput {
    std::vector<supplylink::Frame> frames;
    std::vector<std::uint8_t> discarded; // noise and abandoned partial frames
};

class FrameAssembler {
public:
    explicit FrameAssembler(Clock::duration idleGap = std::chrono::milliseconds(50))
        : idleGap_(idleGap) {}

    // Appends to `out`; bytes of an expired partial frame are discarded first.
    void Feed(const std::uint8_t* data, std::size_t length, Clock::time_point now,
              AssembledInput& out);
    // Drops a partial frame that has been idle for the gap; returns its bytes.
    std::vector<std::uint8_t> Expire(Clock::time_point now);
    // When Expire has work to do, if ever.
    std::optional<Clock::time_point> Deadline() const;
    void Reset() { partial_.clear(); }
    std::size_t Pending() const { return partial_.size(); }

private:
    Clock::duration idleGap_;
    std::vector<std::uint8_t> partial_;
    Clock::time_point lastByte_{};
};

} // namespace ln::sim

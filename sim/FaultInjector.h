// Misbehaviour on demand, so that users and tests can watch how the program copes
// with a supply that falls silent, loses or garbles replies.
#pragma once

#include "link/SupplyFrame.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace ln::sim {

using Clock = std::chrono::steady_clock;

// "Every k-th" counts replies from the start, 1-based; 0 turns a fault off.
struct FaultSettings {
    // Stop answering once this many replies went out (0: from the start when a
    // silence period is set, otherwise never).
    std::uint64_t SilentAfter = 0;
    bool SilentAfterSet = false;
    // How long the silence lasts; zero or negative: until turned off.
    Clock::duration SilentFor = Clock::duration::zero();
    unsigned DropEvery = 0;
    unsigned CorruptEvery = 0;
    unsigned SplitEvery = 0;
    Clock::duration SplitPause = std::chrono::milliseconds(150);
    unsigned DoubleEvery = 0;
    unsigned GarbageEvery = 0;
    unsigned GarbageBytes = 3;
};

// One write to the line, after a pause counted from the previous write of the plan.
struct TxChunk {
    std::vector<std::uint8_t> bytes;
    Clock::duration pauseBefore = Clock::duration::zero();
};

struct TxPlan {
    std::vector<TxChunk> chunks; // empty: nothing goes out
    std::string note;            // which faults applied, for the traffic log
};

class FaultInjector {
public:
    explicit FaultInjector(const FaultSettings& settings, unsigned seed = 1);

    void SetSettings(const FaultSettings& settings);
    const FaultSettings& Settings() const { return settings_; }

    // Silence from now on: for `period`, or until Unsilence when it is zero.
    void Silence(Clock::time_point now, Clock::duration period = Clock::duration::zero());
    void Unsilence();
    bool IsSilent(Clock::time_point now);

    // What goes out for one reply the supply produced.
    TxPlan Plan(const supplylink::Frame& reply, Clock::time_point now);

    std::vector<std::uint8_t> Garbage(std::size_t count);
    std::uint64_t RepliesCounted() const { return replies_; }

private:
    FaultSettings settings_;
    std::mt19937 random_;
    std::uint64_t replies_ = 0;
    bool silent_ = false;
    std::optional<Clock::time_point> silentUntil_;
    bool silenceTriggered_ = false;
};

} // namespace ln::sim

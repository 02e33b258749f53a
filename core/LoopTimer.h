// A repeating timer on a core::Loop, as an ISequenceTimer: the sequences and
// the panel's poll tick run headless on it with the timing they have under
// Qt. Like the program's timers it keeps its cadence (each period is counted
// from the previous due time, not from when the tick ran) and starts again
// from now when it has fallen behind by a whole period.
#pragma once

#include "core/Loop.h"
#include "sequences/SequenceTimer.h"

#include <functional>

namespace ln::core {

class LoopTimer : public ISequenceTimer {
public:
    LoopTimer(Loop& loop, std::function<void()> onTick, std::int32_t intervalMs = 0);
    ~LoopTimer() override;
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void SetInterval(std::int32_t ms) override;
    std::int32_t Interval() const override { return intervalMs_; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return timer_ != 0; }

private:
    void Schedule(Loop::Clock::time_point due);
    void Fire();

    Loop& loop_;
    std::function<void()> onTick_;
    std::int32_t intervalMs_;
    Loop::Clock::time_point due_{};
    Loop::Id timer_ = 0; // 0: not running
};

} // namespace ln::core

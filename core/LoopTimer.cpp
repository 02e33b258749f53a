#include "core/LoopTimer.h"

#include <algorithm>

namespace ln::core {

LoopTimer::LoopTimer(Loop& loop, std::function<void()> onTick, std::int32_t intervalMs)
    : loop_(loop), onTick_(std::move(onTick)), intervalMs_(std::max(intervalMs, 0)) {}

LoopTimer::~LoopTimer() {
    loop_.Cancel(timer_);
}

void LoopTimer::SetInterval(std::int32_t ms) {
    intervalMs_ = std::max(ms, 0);
    if (Enabled())
        Schedule(Loop::Clock::now() + std::chrono::milliseconds(intervalMs_));
}

void LoopTimer::SetEnabled(bool enabled) {
    if (enabled == Enabled())
        return;
    if (enabled) {
        Schedule(Loop::Clock::now() + std::chrono::milliseconds(intervalMs_));
    } else {
        loop_.Cancel(timer_);
        timer_ = 0;
    }
}

void LoopTimer::Schedule(Loop::Clock::time_point due) {
    loop_.Cancel(timer_);
    due_ = due;
    timer_ = loop_.CallAt(due_, [this] { Fire(); });
}

void LoopTimer::Fire() {
    // The next period is booked before the tick runs, so the tick may stop the
    // timer or change its interval.
    const auto interval = std::chrono::milliseconds(intervalMs_);
    const auto now = Loop::Clock::now();
    auto next = due_ + interval;
    if (next < now)
        next = now + interval;
    timer_ = 0;
    Schedule(next);
    onTick_();
}

} // namespace ln::core

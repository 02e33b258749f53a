#include "SequenceFakes.h"

#include <limits>

namespace ln::test {

FakeTimer::FakeTimer(SimulatedClock& clock, std::function<void()> onTick)
    : clock_(clock), onTick_(std::move(onTick)) {
    clock_.Add(this);
}

void FakeTimer::SetInterval(std::int32_t ms) {
    interval_ = ms;
    if (enabled_)
        due_ = clock_.Now() + interval_;
}

void FakeTimer::SetEnabled(bool enabled) {
    if (enabled && !enabled_)
        due_ = clock_.Now() + interval_;
    enabled_ = enabled;
}

void SimulatedClock::RunUntil(std::int64_t until) {
    for (;;) {
        FakeTimer* next = nullptr;
        for (FakeTimer* t : timers_)
            if (t->enabled_ && t->due_ <= until && (next == nullptr || t->due_ < next->due_))
                next = t;
        if (next == nullptr)
            break;
        now_ = next->due_;
        next->due_ = now_ + next->interval_;
        next->onTick_();
    }
    now_ = until;
}

} // namespace ln::test

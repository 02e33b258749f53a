// A monotonic clock that moves only when the test says so.
#pragma once

#include "sequences/StepRunner.h"

namespace ln::test {

class ManualClock : public IMonotonicClock {
public:
    time_point Now() const override { return now_; }
    void Advance(time_point::duration by) { now_ += by; }

private:
    time_point now_{std::chrono::seconds(1000)};
};

} // namespace ln::test

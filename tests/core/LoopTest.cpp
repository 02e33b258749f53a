// The headless loop: descriptors and timers on one thread, callbacks that
// change the loop under its feet, and the repeating timer the sequences use.
#include "core/Loop.h"
#include "core/LoopTimer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace ln::core {
namespace {

using namespace std::chrono_literals;
using Clock = Loop::Clock;

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Put(char c) { EXPECT_EQ(::write(fds[1], &c, 1), 1); }
    char Take() {
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
        return c;
    }
    int fds[2] = {-1, -1};
};

TEST(Loop, TimersRunInDueOrderAndCancelledOnesNever) {
    Loop loop;
    std::string order;
    const auto now = Clock::now();
    loop.CallAt(now + 20ms, [&] { order += 'c'; });
    loop.CallAt(now + 10ms, [&] { order += 'a'; });
    loop.CallAt(now + 10ms, [&] { order += 'b'; }); // same moment: order of adding
    const Loop::Id cancelled = loop.CallAt(now + 15ms, [&] { order += 'x'; });
    loop.Cancel(cancelled);
    EXPECT_TRUE(loop.RunUntil([&] { return order.size() == 3; }, now + 5s));
    EXPECT_EQ(order, "abc");
}

TEST(Loop, ACallbackMayCancelWhatIsAlsoDueAndItself) {
    Loop loop;
    Pipe first, second;
    int firstRuns = 0, secondRuns = 0;
    Loop::Id secondId = 0;
    Loop::Id firstId = 0;
    firstId = loop.WatchReadable(first.fds[0], [&] {
        ++firstRuns;
        first.Take();
        loop.Cancel(secondId); // readable in the same round, must not run
        loop.Cancel(firstId);
    });
    secondId = loop.WatchReadable(second.fds[0], [&] { ++secondRuns; });
    first.Put('1');
    second.Put('2');
    first.Put('3');
    loop.RunOnce(Clock::now() + 1s);
    loop.RunOnce(Clock::now() + 20ms);
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 0);
}

TEST(Loop, ATimerRearmedForNowWaitsForTheNextRound) {
    Loop loop;
    Pipe pipe;
    int ticks = 0;
    bool read = false;
    std::function<void()> again = [&] {
        ++ticks;
        loop.CallAfter(0ms, again);
    };
    loop.CallAfter(0ms, again);
    loop.WatchReadable(pipe.fds[0], [&] {
        pipe.Take();
        read = true;
    });
    pipe.Put('x');
    EXPECT_TRUE(loop.RunUntil([&] { return read; }, Clock::now() + 5s));
    EXPECT_LE(ticks, 2);
}

TEST(Loop, QuitFromAnotherThreadEndsRun) {
    Loop loop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        loop.Quit();
    });
    loop.Run(); // nothing to wait for but the quit
    stopper.join();
    EXPECT_FALSE(loop.RunUntil([] { return false; }, Clock::now() + 10ms));
}

TEST(LoopTimer, BehavesLikeTheProgramsTimers) {
    Loop loop;
    int ticks = 0;
    LoopTimer timer(loop, [&] { ++ticks; });
    timer.SetInterval(500);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(loop.NextDeadline(), Clock::time_point::max());

    const auto before = Clock::now();
    timer.SetEnabled(true);
    const auto due = loop.NextDeadline();
    EXPECT_GE(due, before + 500ms);
    std::this_thread::sleep_for(5ms);
    // Enabling a running timer changes nothing...
    timer.SetEnabled(true);
    EXPECT_EQ(loop.NextDeadline(), due);
    // ...setting its interval starts the period again from now.
    timer.SetInterval(600);
    EXPECT_GE(loop.NextDeadline(), due + 100ms);
    EXPECT_EQ(timer.Interval(), 600);

    timer.SetEnabled(false);
    EXPECT_EQ(loop.NextDeadline(), Clock::time_point::max());
    EXPECT_EQ(ticks, 0);
}

TEST(LoopTimer, KeepsItsCadenceAndMayStopFromItsTick) {
    Loop loop;
    std::vector<Clock::time_point> at;
    LoopTimer* self = nullptr;
    LoopTimer timer(loop, [&] {
        at.push_back(Clock::now());
        if (at.size() == 3)
            self->SetEnabled(false);
    });
    self = &timer;
    timer.SetInterval(30);
    const auto start = Clock::now();
    timer.SetEnabled(true);
    loop.RunUntil([&] { return !timer.Enabled(); }, start + 5s);
    ASSERT_EQ(at.size(), 3u);
    // Never early: each tick comes at or after its whole number of periods.
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_GE(at[i] - start, (i + 1) * 30ms) << i;
    loop.RunUntil([] { return false; }, Clock::now() + 80ms);
    EXPECT_EQ(at.size(), 3u);
}

} // namespace
} // namespace ln::core

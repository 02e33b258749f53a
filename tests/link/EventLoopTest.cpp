#include "EventLoop.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <thread>

namespace {

using namespace ln::test;
using supplylink::EventLoop;

bool Readable(int fd, int timeoutMs = 0) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

struct EventLoopTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    EventLoop loop{clock};
    std::vector<std::string> trace;
};

TEST_F(EventLoopTest, PostedWorkRunsInOrderAndClearsReadiness) {
    EXPECT_FALSE(Readable(loop.Fd()));
    loop.Post([&] { trace.push_back("a"); });
    loop.Post([&] { trace.push_back("b"); });
    EXPECT_TRUE(Readable(loop.Fd()));
    loop.Dispatch();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(Readable(loop.Fd()));
}

TEST_F(EventLoopTest, WorkPostedFromAnotherThreadWakesThePoller) {
    std::thread poster([&] { loop.Post([&] { trace.push_back("from thread"); }); });
    EXPECT_TRUE(Readable(loop.Fd(), 2000));
    poster.join();
    loop.Dispatch();
    EXPECT_EQ(trace, std::vector<std::string>{"from thread"});
}

TEST_F(EventLoopTest, LateTimerTicksOnceAndKeepsItsPeriod) {
    int ticks = 0;
    const auto timer = loop.AddTimer(1000ms, [&] { ++ticks; });
    loop.StartTimer(timer);

    clock->Advance(999ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 0);
    clock->Advance(1ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 1);

    // Five periods late: one tick, no catch-up burst, and the next one a full
    // period later.
    clock->Advance(5000ms);
    loop.Dispatch();
    loop.Dispatch();
    EXPECT_EQ(ticks, 2);
    clock->Advance(999ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 2);
    clock->Advance(1ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 3);
}

TEST_F(EventLoopTest, StartingARunningTimerKeepsItsRhythmAndStopEndsIt) {
    int ticks = 0;
    const auto timer = loop.AddTimer(1000ms, [&] { ++ticks; });
    loop.StartTimer(timer);
    clock->Advance(600ms);
    loop.StartTimer(timer);
    clock->Advance(400ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 1);

    loop.StopTimer(timer);
    EXPECT_FALSE(loop.TimerRunning(timer));
    clock->Advance(5000ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 1);
}

TEST_F(EventLoopTest, PostedWorkAndTimersRunInArrivalOrder) {
    const auto timer = loop.AddTimer(1000ms, [&] { trace.push_back("tick"); });
    loop.StartTimer(timer);
    clock->Advance(500ms);
    loop.Post([&] { trace.push_back("early block"); });
    clock->Advance(700ms);
    loop.Post([&] { trace.push_back("late block"); });
    loop.Dispatch();
    EXPECT_EQ(trace, (std::vector<std::string>{"early block", "tick", "late block"}));
}

TEST_F(EventLoopTest, NestedDispatchRunsEachPieceOnceInOrder) {
    const auto timer = loop.AddTimer(100ms, [&] { trace.push_back("tick"); });
    loop.StartTimer(timer);
    loop.Post([&] {
        trace.push_back("outer");
        loop.Dispatch(); // a host showing a modal box from inside an event
    });
    loop.Post([&] { trace.push_back("second"); });
    clock->Advance(101ms);
    loop.Post([&] { trace.push_back("third"); });
    loop.Dispatch();
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "second", "tick", "third"}));
}

TEST(EventLoopRealClock, DueTimerMakesTheDescriptorReadable) {
    EventLoop loop(nullptr);
    int ticks = 0;
    const auto timer = loop.AddTimer(20ms, [&] { ++ticks; });
    EXPECT_FALSE(Readable(loop.Fd(), 60)); // stopped timers never wake the host
    loop.StartTimer(timer);
    ASSERT_TRUE(Readable(loop.Fd(), 2000));
    loop.Dispatch();
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(Readable(loop.Fd()));
}

TEST(EventLoopRealClock, EveryTickWakesTheHostAgain) {
    EventLoop loop(nullptr);
    int ticks = 0;
    loop.StartTimer(loop.AddTimer(20ms, [&] { ++ticks; }));
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(Readable(loop.Fd(), 2000));
        loop.Dispatch();
        EXPECT_EQ(ticks, tick);
        EXPECT_FALSE(Readable(loop.Fd()));
    }
}

TEST(EventLoopRealClock, ADeadlineFromAnotherThreadWakesTheHostOnlyOnceItsLastMomentPassed) {
    // Real time even when the control's clock stands still.
    EventLoop loop(std::make_shared<ManualClock>());
    std::vector<std::string> trace;
    const auto deadline = loop.AddDeadline([&] { trace.push_back("deadline"); });
    std::thread setter([&] {
        loop.SetDeadline(deadline, std::chrono::steady_clock::now() + 20ms);
        loop.SetDeadline(deadline, std::chrono::steady_clock::now() + 300ms);
    });
    setter.join();
    EXPECT_FALSE(Readable(loop.Fd(), 150)); // the first moment was replaced
    loop.Post([&] { trace.push_back("posted"); });
    loop.Dispatch();
    ASSERT_TRUE(Readable(loop.Fd(), 2000));
    loop.Dispatch();
    EXPECT_EQ(trace, (std::vector<std::string>{"posted", "deadline"}));
    EXPECT_FALSE(Readable(loop.Fd(), 50)); // it runs once
}

} // namespace

#include "sequences/StepRunner.h"

#include "ManualClock.h"
#include "panel/FakeSupplyLink.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace ln {
namespace {

using namespace std::chrono_literals;
using test::FakeSupplyLink;
using test::ManualClock;
using Calls = std::vector<std::string>;

class StepRunnerTest : public ::testing::Test {
protected:
    StepRunnerTest() : runner(clock) { runner.SetLink(&link); }

    // Ticks come every 200 ms.
    TickOutcome Tick() {
        clock.Advance(200ms);
        return runner.Tick();
    }
    // A command result that answers a step, after the given time on the line.
    void Answer(std::chrono::milliseconds after = 150ms) {
        clock.Advance(after);
        runner.ReplyArrived(true);
        runner.StepAnswered();
        runner.FinishBatchIfDone();
    }
    // The state after start-up: the model request is answered and the runner polls.
    void BringUpPolling() {
        runner.IdentifyAtNextTick();
        Tick();
        Answer();
        link.TakeCalls();
        ASSERT_TRUE(runner.PollStatus());
    }
    void StartOneStepBatch() {
        runner.StartBatch(1);
        link.SetPowerOutputState(0, 1); // the caller prepares its step
        link.TakeCalls();
    }

    ManualClock clock;
    FakeSupplyLink link;
    StepRunner runner;
};

TEST_F(StepRunnerTest, ExchangeTimeIsBothFramesOnTheLinePlusTheSilenceWindow) {
    const std::vector<std::tuple<std::int32_t, std::int64_t>> cases = {
        {9600, 154167},  {1200, 533334}, {2400, 316667},
        {38400, 113542}, {0, 154167}, // no usable speed: the default line's
    };
    for (const auto& [baud, micros] : cases) {
        SCOPED_TRACE(baud);
        runner.SetBaudRate(baud);
        EXPECT_EQ(runner.ExchangeTime().count(), micros);
    }
}

TEST_F(StepRunnerTest, FirstTickRequestsTheModelAndItsAnswerStartsPolling) {
    runner.IdentifyAtNextTick();
    const TickOutcome first = Tick();
    EXPECT_TRUE(first.LinkLost);
    EXPECT_TRUE(first.StepSent);
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerRunSteps(0)"}));
    Answer();
    EXPECT_TRUE(runner.PollStatus());
    EXPECT_TRUE(Tick().StatusRequested);
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerReadOutputData"}));
}

TEST_F(StepRunnerTest, BatchGoesOutOneStepPerTickAndRepeatsAnUnansweredStep) {
    BringUpPolling();
    runner.StartBatch(2);
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerStepCount(2)"}));
    Tick();
    // A garbled block ends the exchange without counting: the step goes again.
    clock.Advance(150ms);
    runner.ReplyArrived(false);
    EXPECT_FALSE(runner.FinishBatchIfDone());
    Tick();
    Answer();
    Tick();
    Answer();
    EXPECT_TRUE(runner.PollStatus());
    EXPECT_EQ(runner.DoneSteps(), 0);
    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)", "SetPowerRunSteps(0)",
                                       "SetPowerRunSteps(1)", "SetPowerReadOutputData"}));
}

// The output switch clicked just after a knob change: the knob's second step is
// still owed its reply when the one-step switch batch starts. That reply must not
// complete the switch batch, or the output command is never sent.
TEST_F(StepRunnerTest, LateReplyOfThePreviousBatchDoesNotCountForTheNewOne) {
    BringUpPolling();
    runner.StartBatch(2);
    Tick();
    Answer();
    Tick(); // step 1 of the knob batch goes out
    link.TakeCalls();
    clock.Advance(50ms);
    StartOneStepBatch();

    Answer(100ms); // the knob step's reply, 150 ms after it was sent
    EXPECT_FALSE(runner.PollStatus());
    EXPECT_EQ(runner.DoneSteps(), 0);

    Tick();
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)"}));
    Answer();
    EXPECT_TRUE(runner.PollStatus());
}

TEST_F(StepRunnerTest, NewBatchWaitsForTheOwedReplyOrOneExchangeTime) {
    runner.SetBaudRate(1200); // one exchange takes 533 ms, longer than two ticks
    BringUpPolling();
    Tick(); // status request, owed
    EXPECT_TRUE(runner.ReplyOwed());
    StartOneStepBatch();
    EXPECT_FALSE(Tick().StepSent); // 200 ms after the request
    EXPECT_FALSE(Tick().StepSent); // 400 ms
    EXPECT_TRUE(Tick().StepSent);  // 600 ms: the reply is not coming
    EXPECT_EQ(link.TakeCalls(), (Calls{"SetPowerRunSteps(0)"}));

    // When the owed reply does come, the next tick sends at once.
    StartOneStepBatch();
    clock.Advance(100ms);
    runner.ReplyArrived(true);
    runner.StepAnswered();
    EXPECT_FALSE(runner.FinishBatchIfDone()); // it answered the knob's frame
    clock.Advance(100ms);
    EXPECT_TRUE(runner.Tick().StepSent);
}

TEST_F(StepRunnerTest, TicksDoNotRepeatAFrameFasterThanTheLineCanAnswer) {
    struct Case {
        std::int32_t baud;
        std::vector<bool> sentOnTick; // ticks 1 to 6, no reply ever
    };
    const std::vector<Case> cases = {
        {9600, {true, true, true, true, true, true}},
        {2400, {true, false, true, false, true, false}},
        {1200, {true, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        runner.SetBaudRate(c.baud);
        runner.StartBatch(1);
        clock.Advance(1s);
        std::vector<bool> sent;
        for (int tick = 0; tick < 6; ++tick)
            sent.push_back(Tick().StepSent);
        EXPECT_EQ(sent, c.sentOnTick);
        runner.ReplyArrived(true);
    }
}

TEST_F(StepRunnerTest, ASecondAnswerToARepeatedStepStillCounts) {
    BringUpPolling();
    runner.StartBatch(2);
    Tick();
    Tick(); // no answer in time: step 0 again
    Answer(20ms);
    Answer(150ms); // the supply answers the repeat too
    EXPECT_EQ(runner.DoneSteps(), 0);
    EXPECT_TRUE(runner.PollStatus());
}

TEST_F(StepRunnerTest, LinkIsDeclaredLostOnTheEleventhSilentTick) {
    BringUpPolling();
    for (int tick = 1; tick <= 10; ++tick)
        EXPECT_FALSE(Tick().LinkLost);
    link.TakeCalls();
    const TickOutcome lost = Tick();
    EXPECT_TRUE(lost.LinkLost);
    EXPECT_EQ(runner.SilentTicks(), 0);
    // While polling, the prepared model request waits and status requests go on.
    EXPECT_TRUE(runner.PollStatus());
    EXPECT_EQ(link.TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerReadOutputData"}));

    // During a batch the batch is abandoned for the model request.
    runner.StartBatch(2);
    for (int tick = 1; tick <= 11; ++tick)
        Tick();
    EXPECT_EQ(runner.PendingSteps(), 1);
    EXPECT_EQ(link.Calls.back(), "SetPowerRunSteps(0)");
}

TEST_F(StepRunnerTest, WithoutALinkTheStateStillMoves) {
    runner.SetLink(nullptr);
    runner.IdentifyAtNextTick();
    const TickOutcome outcome = Tick();
    EXPECT_TRUE(outcome.LinkLost);
    EXPECT_FALSE(outcome.StepSent);
    EXPECT_EQ(runner.PendingSteps(), 1);
    EXPECT_TRUE(link.Calls.empty());
}

} // namespace
} // namespace ln

#include "sequences/StepRunner.h"

#include "FakeSupplyLink.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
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
    // The spacing between frames: a frame and then the longer of a second
    // frame and the silence window.
    const std::vector<std::tuple<std::int32_t, std::int64_t, std::int64_t>> cases = {
        {9600, 154167, 127084}, {1200, 533334, 433334},  {2400, 316667, 216668},
        {4800, 208334, 154167}, {19200, 127084, 113542}, {38400, 113542, 106771},
        {0, 154167, 127084}, // no usable speed: the default line's
    };
    for (const auto& [baud, exchange, spacing] : cases) {
        SCOPED_TRACE(baud);
        runner.SetBaudRate(baud);
        EXPECT_EQ(runner.ExchangeTime().count(), exchange);
        EXPECT_EQ(runner.SendSpacing().count(), spacing);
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

    // When the owed reply does come (no sooner than a frame and the silence
    // window, 317 ms), the next tick sends at once.
    StartOneStepBatch();
    clock.Advance(350ms);
    runner.ReplyArrived(true);
    runner.StepAnswered();
    EXPECT_FALSE(runner.FinishBatchIfDone()); // it answered the knob's frame
    clock.Advance(50ms);
    EXPECT_TRUE(runner.Tick().StepSent);
}

TEST_F(StepRunnerTest, TicksDoNotRepeatAFrameFasterThanTheLineCanAnswer) {
    struct Case {
        std::int32_t baud;
        std::vector<bool> sentOnTick; // ticks 1 to 6, no reply ever
    };
    const std::vector<Case> cases = {
        {19200, {true, true, true, true, true, true}},
        {9600, {true, true, true, true, true, true}},
        {4800, {true, true, true, true, true, true}},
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

// The supply at the far end of a line at the runner's speed. It answers each
// frame after the exchange time and its own turnaround: a step with a counted
// result, a status request with the status. While it is away it answers nothing.
class LineSupply {
public:
    LineSupply(StepRunner& runner, ManualClock& clock) : runner_(runner), clock_(clock) {}
    bool Away = false;

    // Poll ticks 200 ms apart with the replies that fall between them. One
    // letter a tick for what went out: S a status request, the step's number,
    // or - for nothing.
    std::string RunTicks(int ticks) {
        std::string sent;
        for (int tick = 0; tick < ticks; ++tick) {
            const auto due = clock_.Now() + 200ms;
            while (!replies_.empty() && replies_.front().At <= due) {
                clock_.Advance(replies_.front().At - clock_.Now());
                runner_.ReplyArrived(true);
                if (replies_.front().Step)
                    runner_.StepAnswered();
                runner_.FinishBatchIfDone();
                replies_.pop_front();
            }
            clock_.Advance(due - clock_.Now());
            const char step = static_cast<char>('0' + runner_.DoneSteps());
            const TickOutcome outcome = runner_.Tick();
            const bool went = outcome.StatusRequested || outcome.StepSent;
            sent += outcome.StatusRequested ? 'S' : outcome.StepSent ? step : '-';
            if (went && !Away)
                replies_.push_back(
                    {clock_.Now() + runner_.ExchangeTime() + kTurnaround, outcome.StepSent});
        }
        return sent;
    }

private:
    static constexpr std::chrono::milliseconds kTurnaround{30};
    struct Reply {
        IMonotonicClock::time_point At;
        bool Step;
    };
    StepRunner& runner_;
    ManualClock& clock_;
    std::deque<Reply> replies_;
};

// At 4800 baud a reply comes 238 ms after its frame, after the next tick: the
// next frame goes out all the same. A silence must not leave the line at half
// the rate afterwards. Below 4800 baud the line cannot carry a frame a tick.
TEST_F(StepRunnerTest, OneFramePerTickWhereTheLineCarriesItBeforeAndAfterAnOutage) {
    struct Case {
        std::int32_t baud;
        std::size_t framesInSixTicks;
        std::string batchAfterReturn; // a two-step batch, until polling resumes
    };
    const std::vector<Case> cases = {
        {38400, 6, "01S"},  {19200, 6, "01S"},     {9600, 6, "01S"},
        {4800, 6, "001S"}, // the first step again: its answer is still on the way
        {2400, 3, "0-1-S"}, {1200, 2, "-0--1--S"}, // a status request is still on its way back
    };
    const auto frames = [](const std::string& ticks) {
        return ticks.size() - static_cast<std::size_t>(std::count(ticks.begin(), ticks.end(), '-'));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        StepRunner fresh(clock);
        fresh.SetLink(&link);
        fresh.SetBaudRate(c.baud);
        LineSupply supply(fresh, clock);
        fresh.IdentifyAtNextTick();
        supply.RunTicks(10);
        ASSERT_TRUE(fresh.PollStatus());
        EXPECT_EQ(frames(supply.RunTicks(6)), c.framesInSixTicks) << "polling";

        supply.Away = true;
        supply.RunTicks(12); // the link is declared lost; polling goes on
        EXPECT_EQ(frames(supply.RunTicks(6)), c.framesInSixTicks) << "away";

        supply.Away = false;
        supply.RunTicks(10);
        EXPECT_EQ(frames(supply.RunTicks(6)), c.framesInSixTicks) << "back";
        EXPECT_LT(fresh.SilentTicks(), 4);

        // The batch starts just after a tick, while that tick's frame may
        // still be on its way back.
        fresh.StartBatch(2);
        std::string batch;
        while (batch.empty() || batch.back() != 'S')
            batch += supply.RunTicks(1);
        EXPECT_EQ(batch, c.batchAfterReturn);
    }
}

// Replies overlapping the next tick (4800 baud): the knob's second step is
// still on its way back when the output switch's batch starts. Its answer must
// not complete the switch's batch.
TEST_F(StepRunnerTest, AnOverlappingReplyOfThePreviousBatchDoesNotCountForTheNewOne) {
    runner.SetBaudRate(4800);
    LineSupply supply(runner, clock);
    runner.IdentifyAtNextTick();
    supply.RunTicks(10);
    runner.StartBatch(2);
    EXPECT_EQ(supply.RunTicks(3), "001");
    clock.Advance(20ms);
    runner.StartBatch(1);
    // Both answers the knob's frames still owe come after the switch's batch
    // started, the second 38 ms after the switch's step went out; had either
    // counted, polling would resume before the switch's own answer.
    EXPECT_EQ(supply.RunTicks(3), "00S");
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

#include "sequences/GoNgTest.h"
#include "SequenceFakes.h"
#include "sequences/GoNgJudgement.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

using test::FakeSequenceHost;
using test::FakeTimer;
using test::SimulatedClock;
using Texts = std::vector<std::string>;

TGoNgStep GoNgStep(double preset, double max, double min, double delay) {
    TGoNgStep s;
    s.Preset = preset;
    s.UpperCurrent = max;
    s.LowerCurrent = min;
    s.Delay = delay;
    return s;
}

TEST(GoNgJudgement, ReadingsAtTheEdgesOfTheBand) {
    struct Case {
        double min, max, reading;
        bool pass;
    } cases[] = {
        {0.8, 1.2, 0.795, true},   {0.8, 1.2, 0.79, false}, {0.8, 1.2, 0.8, true},
        {0, 1, 1.005, true},       {0, 1, 1.01, false},     {0, 2, 2.01, true},
        {0, 2.5, 2.51, true},      {0, 2.5, 2.52, false},   {0.41, 0.4, 0.405, true},
        {0.53, 0.5, 0.515, false}, // lower above upper by more than 0.02: nothing passes
        {0.53, 0.5, 0.52, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrentWithinLimits(c.min, c.max, c.reading), c.pass)
            << "min " << c.min << " max " << c.max << " reading " << c.reading;
}

class GoNgTestTest : public ::testing::Test {
protected:
    GoNgTestTest() : host(clock), timer(clock, [this] { test.TimerGoNgRunTimer(); }) {}

    void Load(std::vector<TGoNgStep> list) {
        steps = std::move(list);
        test.Rebuild();
    }
    // The supply answered the batch: the panel's reply handling completes it.
    void Answer(double reading) {
        host.Reading = reading;
        test.BatchCompleted();
    }
    Texts Issued() const {
        Texts issued;
        for (const auto& b : host.Batches)
            issued.push_back(std::to_string(b.At) + ":" + b.Calls.back());
        return issued;
    }

    SimulatedClock clock;
    FakeSequenceHost host;
    std::vector<TGoNgStep> steps;
    FakeTimer timer;
    GoNgTest test{host, timer, steps};
};

TEST_F(GoNgTestTest, TimedRunHoldsEachStepForItsDelayAndJudgesEachReply) {
    Load({GoNgStep(5, 1.2, 0.8, 2), GoNgStep(10, 2.5, 2.0, 1.5)});
    test.sbRunGoNgClick();
    EXPECT_EQ(test.Verdict(), GoNgVerdict::Pass);
    EXPECT_FALSE(host.PanelEnabled);

    clock.RunUntil(1000);
    EXPECT_EQ(test.PendingGoNgStep(), 0);
    EXPECT_TRUE(test.Grid().RowSelect());
    Answer(0);    // the reading from before the step's voltage
    Answer(1.05); // the repeated batch after the first status at 5 V
    EXPECT_EQ(steps[0].PassFlag, 1);
    EXPECT_EQ(test.Grid().Cell(kColReal, 1), "1.05");

    clock.RunUntil(3000);
    Answer(1.05);
    EXPECT_EQ(steps[1].PassFlag, 0);
    EXPECT_TRUE(test.Grid().Marked(2));
    EXPECT_EQ(test.Verdict(), GoNgVerdict::NotPass);
    Answer(2.2);
    EXPECT_EQ(steps[1].PassFlag, 1);
    EXPECT_EQ(test.Verdict(), GoNgVerdict::NotPass) << "the label stays for the rest of the run";
    EXPECT_TRUE(test.PanelGoNgVisible());

    clock.RunUntil(4499);
    EXPECT_TRUE(test.Running());
    clock.RunUntil(4500);
    EXPECT_FALSE(test.Running());
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_EQ(test.PendingGoNgStep(), -1);
    EXPECT_EQ(Issued(),
              (Texts{"1000:SetPowerVoltagePreset(0,5)", "3000:SetPowerVoltagePreset(0,10)"}));

    Answer(9); // a knob turned after the run: nothing is judged
    EXPECT_EQ(test.Grid().Cell(kColReal, 2), "2.20");
}

TEST_F(GoNgTestTest, FailedRowIsMarkedRedWithItsReading) {
    Load({GoNgStep(1, 1.2, 0.8, 1), GoNgStep(1, 1.2, 0.8, 1)});
    test.sbStepGoNgClick();
    test.sbStepGoNgClick();
    Answer(0.79);
    EXPECT_EQ(test.Grid().Cell(kColReal, 2), "0.79");
    EXPECT_FALSE(test.Grid().Marked(1));
    EXPECT_TRUE(test.Grid().Marked(2));
    EXPECT_EQ(test.Grid().Cell(kColId, 2), "2");
}

TEST_F(GoNgTestTest, PendingStepClearsWhenItsRowIsDeletedOrTheListReplaced) {
    Load({GoNgStep(1, 1, 0, 1), GoNgStep(2, 1, 0, 1), GoNgStep(3, 1, 0, 1)});
    test.sbStepGoNgClick();
    test.sbStepGoNgClick();
    ASSERT_EQ(test.PendingGoNgStep(), 1);

    test.Grid().SetCurrentRow(1);
    DeleteStep(test);
    EXPECT_EQ(test.PendingGoNgStep(), 0) << "still the same record, one row up";
    test.Grid().SetCurrentRow(1);
    DeleteStep(test);
    EXPECT_EQ(test.PendingGoNgStep(), -1);
    const std::string real = test.Grid().Cell(kColReal, 1);
    Answer(5);
    EXPECT_EQ(test.Grid().Cell(kColReal, 1), real) << "nothing is judged";

    test.sbStepGoNgClick(); // index 3 is past the one step left: the test ends
    test.sbStepGoNgClick();
    EXPECT_EQ(test.PendingGoNgStep(), 0);
    test.ListReplaced();
    EXPECT_EQ(test.PendingGoNgStep(), -1);
}

TEST_F(GoNgTestTest, EmptyListEndsAtTheFirstTick) {
    test.sbRunGoNgClick();
    clock.RunUntil(1000);
    EXPECT_FALSE(test.Running());
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_TRUE(host.Batches.empty());
}

TEST_F(GoNgTestTest, DelayKeepsItsFractionOneSecondAtLeast) {
    Load({GoNgStep(1, 1, 0, 0.5), GoNgStep(1, 1, 0, 1.5), GoNgStep(1, 1, 0, 1)});
    test.sbRunGoNgClick();
    clock.RunUntil(1000);
    EXPECT_EQ(timer.Interval(), 1000);
    clock.RunUntil(2000);
    EXPECT_EQ(timer.Interval(), 1500);
    clock.RunUntil(3499);
    EXPECT_EQ(test.GoNgIndex(), 2);
    clock.RunUntil(3500);
    EXPECT_EQ(test.GoNgIndex(), 3);
}

TEST_F(GoNgTestTest, UnreadableCellEndsATimedRunOnce) {
    Load({GoNgStep(1, 1, 0, 1), GoNgStep(1, 1, 0, 1)});
    test.sbRunGoNgClick();
    clock.RunUntil(1000);
    test.Grid().SetCell(kColMin, 2, "1,5");
    clock.RunUntil(10000);
    EXPECT_EQ(host.TakeMessages(), (Texts{"'1,5' is not a valid floating point value"}));
    EXPECT_FALSE(test.Running());
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_EQ(test.PendingGoNgStep(), -1);
}

TEST_F(GoNgTestTest, EndOfEditLimitsPresetAndDelayOnly) {
    host.Voltage = 30;
    Load({GoNgStep(0, 0, 0, 1)});
    struct Edit {
        int col;
        const char* typed;
        const char* after;
    } edits[] = {{kColPreset, "40", "30"},
                 {kColMax, "99", "99"},
                 {kColMin, "-1", "-1"},
                 {kColDelay, "0.5", "1"},
                 {kColDelay, "1.5", "1.5"}};
    for (const Edit& e : edits) {
        test.Grid().SetCell(e.col, 1, e.typed);
        test.EditingDone(e.col, 1);
        EXPECT_EQ(test.Grid().Cell(e.col, 1), e.after) << e.typed;
    }
}

TEST_F(GoNgTestTest, RebuildLeavesMeasuredCurrentsWhereTheyAre) {
    Load({GoNgStep(1, 1, 0, 1), GoNgStep(2, 1, 0, 1)});
    test.Grid().SetCell(kColReal, 1, "0.50");
    test.Grid().SetCell(kColReal, 2, "0.70");
    test.Grid().SetCurrentRow(1);
    InsertStep(test);
    EXPECT_EQ(test.Grid().Cell(kColPreset, 1), "0");
    EXPECT_EQ(test.Grid().Cell(kColPreset, 2), "1");
    EXPECT_EQ(test.Grid().Cell(kColReal, 1), "0.50");
    EXPECT_EQ(test.Grid().Cell(kColReal, 2), "0.70");
    EXPECT_EQ(test.Grid().Cell(kColReal, 3), "");
    EXPECT_EQ(test.Grid().DisplayText(kColDelay, 2), "1.00");
}

} // namespace
} // namespace ln

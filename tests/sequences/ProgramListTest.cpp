#include "sequences/ProgramList.h"
#include "SequenceFakes.h"

#include <gtest/gtest.h>

#include <limits>

namespace ln {
namespace {

using test::Step;

using test::FakeSequenceHost;
using test::FakeTimer;
using test::SentBatch;
using test::SimulatedClock;
using Texts = std::vector<std::string>;

class ProgramListTest : public ::testing::Test {
protected:
    ProgramListTest() : host(clock), timer(clock, [this] { program.TimerProgramRunTimer(); }) {}

    void Load(std::vector<TProgramStep> list) {
        steps = std::move(list);
        program.Rebuild();
    }
    // "time:V/A" of each step issued.
    Texts Issued() const {
        Texts issued;
        for (const SentBatch& b : host.Batches) {
            EXPECT_EQ(b.Calls.size(), 3u);
            EXPECT_EQ(b.Calls[0], "SetPowerStepCount(2)");
            issued.push_back(std::to_string(b.At) + ":" + b.Calls[1] + "/" + b.Calls[2]);
        }
        return issued;
    }
    // When the run ended (the panel was unlocked), by 10 ms polls.
    std::int64_t RunUntilEnd(std::int64_t limit) {
        while (program.Running() && clock.Now() < limit)
            clock.RunUntil(clock.Now() + 10);
        return clock.Now();
    }

    SimulatedClock clock;
    FakeSequenceHost host;
    std::vector<TProgramStep> steps;
    FakeTimer timer;
    ProgramList program{host, timer, steps};
};

const Texts kTwoSteps = {
    "SetPowerVoltagePreset(0,5)/SetPowerCurrentPreset(1,1)",
    "SetPowerVoltagePreset(0,10)/SetPowerCurrentPreset(1,0.5)",
};

TEST_F(ProgramListTest, OnceIssuesEachStepForItsDurationThenEnds) {
    Load({Step(5, 1, 2), Step(10, 0.5, 0.05, kStepUnitMin)});
    program.sbRunProgramClick();
    EXPECT_FALSE(host.PanelEnabled);
    EXPECT_EQ(RunUntilEnd(20000), 6000);
    EXPECT_EQ(Issued(), (Texts{"1000:" + kTwoSteps[0], "3000:" + kTwoSteps[1]}));
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(program.PanelProgramVisible());
    EXPECT_EQ(program.ProgramIndex(), 0);
}

TEST_F(ProgramListTest, CustomRunsTheChosenNumberOfPasses) {
    Load({Step(5, 1, 2), Step(10, 0.5, 0.05, kStepUnitMin)});
    program.RadioGroupRunClick(kRunTimesCustom);
    EXPECT_TRUE(program.SpinVisible());
    program.sbRunProgramClick();
    clock.RunUntil(6000);
    EXPECT_EQ(program.PassCounter(), 1);
    EXPECT_FALSE(program.PanelProgramVisible()) << "hidden from the end of a pass to the next step";
    EXPECT_EQ(RunUntilEnd(40000), 14000);
    EXPECT_EQ(Issued(), (Texts{"1000:" + kTwoSteps[0], "3000:" + kTwoSteps[1],
                               "9000:" + kTwoSteps[0], "11000:" + kTwoSteps[1]}));
    EXPECT_EQ(program.PassCounter(), 0);
}

TEST_F(ProgramListTest, RepeatCyclesUntilStopWhichSendsNothing) {
    Load({Step(5, 1, 1), Step(10, 0.5, 1)});
    program.RadioGroupRunClick(kRunTimesRepeat);
    program.sbRunProgramClick();
    clock.RunUntil(10000);
    EXPECT_TRUE(program.Running());
    const auto sent = host.Batches.size();
    EXPECT_GE(sent, 6u);
    program.sbStopClick();
    clock.RunUntil(20000);
    EXPECT_EQ(host.Batches.size(), sent);
    EXPECT_FALSE(program.Running());
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_EQ(program.ProgramIndex(), 0);
}

TEST_F(ProgramListTest, RunAfterTwoStepPressesStartsAtStepThree) {
    Load({Step(1, 1, 1), Step(2, 1, 1), Step(3, 1, 1), Step(4, 1, 1)});
    program.sbStepProgramClick();
    program.sbStepProgramClick();
    EXPECT_EQ(program.Grid().CurrentRow(), 2);
    host.Batches.clear();
    program.sbRunProgramClick();
    clock.RunUntil(1000);
    ASSERT_EQ(host.Batches.size(), 1u);
    EXPECT_EQ(host.Batches[0].Calls[1], "SetPowerVoltagePreset(0,3)");
    EXPECT_EQ(program.CurrentStep(), 3);
    EXPECT_EQ(program.AllSteps(), 4);
}

TEST_F(ProgramListTest, EmptyListEndsWithoutIssuingAnything) {
    struct Case {
        int choice;
        int passes;
        std::int64_t endsAt;
    } cases[] = {{kRunTimesOnce, 2, 1000}, {kRunTimesCustom, 3, 3000}, {kRunTimesRepeat, 2, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::int64_t t0 = clock.Now();
        program.RadioGroupRunClick(c.choice);
        program.SetSpinValue(c.passes);
        program.sbRunProgramClick();
        EXPECT_EQ(RunUntilEnd(t0 + 20000) - t0, c.endsAt);
        EXPECT_TRUE(host.PanelEnabled);
    }
    EXPECT_TRUE(host.Batches.empty());
}

TEST_F(ProgramListTest, UnreadableCellStopsATimedRunOnceAndUnlocksThePanel) {
    Load({Step(5, 1, 1), Step(10, 0.5, 1)});
    program.RadioGroupRunClick(kRunTimesRepeat);
    program.sbRunProgramClick();
    clock.RunUntil(1000);
    program.Grid().SetCell(kColCurrent, 2, "abc");
    clock.RunUntil(10000);
    EXPECT_EQ(host.TakeMessages(), (Texts{"'abc' is not a valid floating point value"}));
    EXPECT_FALSE(program.Running());
    EXPECT_FALSE(timer.Enabled());
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_EQ(host.Batches.size(), 1u);
}

TEST_F(ProgramListTest, StepPressWithUnreadableCellIsAbandoned) {
    Load({Step(5, 1, 1)});
    program.Grid().SetCell(kColVoltage, 1, "");
    program.sbStepProgramClick();
    EXPECT_EQ(host.TakeMessages(), (Texts{"'' is not a valid floating point value"}));
    EXPECT_EQ(program.ProgramIndex(), 0);
    EXPECT_TRUE(host.Batches.empty());
}

TEST_F(ProgramListTest, WithoutPcControlATimedRunWaitsAtItsStep) {
    Load({Step(5, 1, 1), Step(10, 0.5, 1)});
    host.PcControl = false;
    program.sbRunProgramClick();
    EXPECT_FALSE(program.Running());
    host.PcControl = true;
    program.sbRunProgramClick();
    clock.RunUntil(1000);
    host.PcControl = false;
    clock.RunUntil(3000);
    EXPECT_EQ(program.ProgramIndex(), 1);
    host.PcControl = true;
    clock.RunUntil(4000);
    EXPECT_EQ(program.ProgramIndex(), 2);
}

TEST(ProgramStepInterval, WholeSecondsHalvesToEvenOneSecondAtLeast) {
    struct Case {
        double time;
        std::uint8_t unit;
        std::int32_t ms;
    } cases[] = {
        {2, kStepUnitSec, 2000},
        {1.5, kStepUnitSec, 2000},
        {2.5, kStepUnitSec, 2000},
        {0.4, kStepUnitSec, 1000},
        {0, kStepUnitSec, 1000},
        {0.01, kStepUnitMin, 1000},
        {0.05, kStepUnitMin, 3000},
        {1.5, kStepUnitMin, 90000},
        {0.5, kStepUnitHour, 1800000},
        {7, kStepUnitNone, 1000},
        {-5, kStepUnitSec, 1000},
        {3, 9, 1000},
        {1e12, kStepUnitHour, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgramStepIntervalMs(Step(0, 0, c.time, c.unit)), c.ms)
            << c.time << " unit " << int(c.unit);
}

TEST_F(ProgramListTest, RebuildWritesRecordsAndSyncReadsThemBack) {
    Load({Step(5, 1.25, 2), Step(0.1 + 0.2, 0, 1.5, kStepUnitHour), Step(1, 1, 1, kStepUnitNone)});
    const StepGrid& grid = program.Grid();
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_TRUE(grid.Editable());
    const Texts row2 = {grid.Cell(0, 2), grid.Cell(1, 2), grid.Cell(2, 2), grid.Cell(3, 2),
                        grid.Cell(4, 2)};
    EXPECT_EQ(row2, (Texts{"2", "0.3", "0", "1.5", "Hour"}));
    EXPECT_EQ(grid.DisplayText(1, 1), "5.00");
    EXPECT_EQ(grid.DisplayText(0, 1), "  1");
    EXPECT_EQ(grid.Cell(4, 3), "");

    program.Grid().SetCell(kColUnit, 1, "mIN");
    program.Grid().SetCell(kColVoltage, 1, " 7.5 ");
    program.Sync();
    EXPECT_EQ(steps[0].StepUnit, kStepUnitMin);
    EXPECT_EQ(steps[0].StepVoltage, 7.5);
    EXPECT_EQ(steps[1].StepVoltage, 0.3);
    EXPECT_EQ(steps[2].StepUnit, kStepUnitNone);

    Load({});
    EXPECT_EQ(program.Grid().RowCount(), 1);
    EXPECT_FALSE(program.Grid().Editable());
}

TEST_F(ProgramListTest, EndOfEditLimitsOnlyTheirColumns) {
    host.Voltage = 30;
    host.Current = 3;
    Load({Step(0, 0, 1)});
    struct Edit {
        int col;
        const char* typed;
        const char* after;
    } edits[] = {{kColVoltage, "35", "30"},
                 {kColVoltage, "-4", "-4"},
                 {kColCurrent, "3.5", "3"},
                 {kColTime, "0", "1"},
                 {kColTime, "0.5", "1"},
                 {kColTime, "1.5", "1.5"},
                 {kColUnit, "Fortnight", "Fortnight"}};
    for (const Edit& e : edits) {
        program.Grid().SetCell(e.col, 1, e.typed);
        program.EditingDone(e.col, 1);
        EXPECT_EQ(program.Grid().Cell(e.col, 1), e.after) << e.typed;
    }
    program.Grid().SetCell(kColCurrent, 1, "x");
    EXPECT_THROW(program.EditingDone(kColCurrent, 1), InvalidNumberError);
}

TEST_F(ProgramListTest, RestoringSettingsSetsChoiceCountAndGrid) {
    steps = {Step(1, 1, 1)};
    program.RestoreSettings(kRunTimesCustom, 7);
    EXPECT_EQ(program.RunTimesChoice(), kRunTimesCustom);
    EXPECT_EQ(program.RunTimesMode(), kRunTimesCustom);
    EXPECT_EQ(program.RunTimesCount(), 7);
    EXPECT_EQ(program.SpinValue(), 7);
    EXPECT_EQ(program.Grid().RowCount(), 2);

    program.SetSpinValue(9);
    EXPECT_EQ(program.RunTimesCount(), 7) << "the count is stored only by a click";
    program.RestoreSettings(200, 0);
    EXPECT_EQ(program.RunTimesChoice(), kRunTimesOnce);
    EXPECT_EQ(program.SpinValue(), ProgramList::kSpinMinimum);
}

} // namespace
} // namespace ln

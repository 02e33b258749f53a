#include "sequences/GridEditing.h"
#include "SequenceFakes.h"
#include "sequences/GoNgTest.h"
#include "sequences/ProgramList.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

using test::FakeSequenceHost;
using test::FakeTimer;
using test::SimulatedClock;
using Texts = std::vector<std::string>;

TEST(GridMenu, ItemsShownForEachSelection) {
    struct Case {
        const char* name;
        GridRect selection;
        int rows;
        const char* shown; // A I D C P S F R: append insert delete copy paste appendSel fill print
    } cases[] = {
        {"empty grid, current cell", {1, 1, 1, 1}, 1, "A......."},
        {"one cell", {2, 3, 2, 3}, 6, "AID....R"},
        {"one whole step row", {1, 2, 4, 2}, 6, "AID..S.R"},
        {"one column over three rows", {2, 2, 2, 4}, 6, "...CP.FR"},
        {"steps 2 to 3, columns 1 to 4", {1, 2, 4, 3}, 6, "...CPS.R"},
        {"whole GO/NG rows to column 5", {1, 2, 5, 3}, 6, "...CP..R"},
        {"columns 2 to 4", {2, 2, 4, 3}, 6, "...CP..R"},
    };
    for (const Case& c : cases) {
        const GridMenuItems m = MenuItemsFor(c.selection, c.rows);
        const bool flags[] = {m.Append,      m.Insert,       m.Delete, m.CopySelect,
                              m.PasteSelect, m.AppendSelect, m.Fill,   m.Print};
        std::string shown;
        for (int i = 0; i < 8; ++i)
            shown += flags[i] ? "AIDCPSFR"[i] : '.';
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

class GridEditingTest : public ::testing::Test {
protected:
    GridEditingTest() : host(clock), timer(clock, [] {}) {}

    void LoadFive() {
        steps.clear();
        for (int i = 1; i <= 5; ++i) {
            TProgramStep s;
            s.StepVoltage = i;
            s.StepCurrent = i / 10.0;
            s.StepTime = i;
            steps.push_back(s);
        }
        program.Rebuild();
    }
    Texts Voltages() const {
        Texts v;
        for (const TProgramStep& s : steps)
            v.push_back(std::to_string(static_cast<int>(s.StepVoltage)));
        return v;
    }

    SimulatedClock clock;
    FakeSequenceHost host;
    FakeTimer timer;
    std::vector<TProgramStep> steps;
    ProgramList program{host, timer, steps};
};

TEST_F(GridEditingTest, AppendOnAnEmptyListGivesOneZeroStep) {
    AppendStep(program);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(program.Grid().RowCount(), 2);
    EXPECT_TRUE(program.Grid().Editable());
    const StepGrid& g = program.Grid();
    EXPECT_EQ((Texts{g.Cell(0, 1), g.Cell(1, 1), g.Cell(2, 1), g.Cell(3, 1), g.Cell(4, 1)}),
              (Texts{"1", "0", "0", "0", "Sec"}));
}

TEST_F(GridEditingTest, InsertAndDeleteAtTheCurrentRowKeepTypedValues) {
    LoadFive();
    program.Grid().SetCell(kColVoltage, 5, "50"); // typed, not yet synced
    program.Grid().SetCurrentRow(3);
    InsertStep(program);
    EXPECT_EQ(Voltages(), (Texts{"1", "2", "0", "3", "4", "50"}));
    EXPECT_EQ(program.Grid().Cell(kColStep, 6), "6");

    program.Grid().SetCurrentRow(1);
    DeleteStep(program);
    EXPECT_EQ(Voltages(), (Texts{"2", "0", "3", "4", "50"}));
    EXPECT_EQ(program.Grid().RowCount(), 6);
}

TEST_F(GridEditingTest, OperationsOnAnEmptyListOrWithABadCellChangeNothing) {
    InsertStep(program);
    DeleteStep(program);
    EXPECT_TRUE(steps.empty());

    LoadFive();
    program.Grid().SetCell(kColTime, 4, "soon");
    EXPECT_THROW(AppendStep(program), InvalidNumberError);
    EXPECT_THROW(DeleteStep(program), InvalidNumberError);
    EXPECT_EQ(steps.size(), 5u);
    EXPECT_EQ(program.Grid().Cell(kColTime, 4), "soon");
}

TEST_F(GridEditingTest, AppendSelectedCopiesTheSelectedStepsInOrder) {
    LoadFive();
    AppendSelectedSteps(program, {1, 2, 4, 3});
    EXPECT_EQ(Voltages(), (Texts{"1", "2", "3", "4", "5", "2", "3"}));
    EXPECT_EQ(program.Grid().RowCount(), 8);
    EXPECT_EQ(program.Grid().Cell(kColVoltage, 7), "3");
}

TEST_F(GridEditingTest, FillBypassesLimitsAndAUnitFillReadsAsNoUnit) {
    host.Voltage = 30;
    LoadFive();
    FillSelection(program, {kColTime, 2, kColTime, 4}, 0.5);
    FillSelection(program, {kColVoltage, 1, kColVoltage, 2}, 99);
    FillSelection(program, {kColUnit, 5, kColUnit, 5}, 2.5);
    EXPECT_EQ(program.Grid().Cell(kColTime, 1), "1");
    EXPECT_EQ(program.Grid().Cell(kColTime, 3), "0.5");
    program.Sync();
    EXPECT_EQ(steps[3].StepTime, 0.5);
    EXPECT_EQ(steps[1].StepVoltage, 99);
    EXPECT_EQ(steps[4].StepUnit, kStepUnitNone);
    EXPECT_EQ(ProgramStepIntervalMs(steps[1]), 1000);
}

TEST_F(GridEditingTest, CopyAndPasteUseTabsAndLineBreaks) {
    LoadFive();
    EXPECT_EQ(program.Grid().CopyText({1, 2, 2, 3}), "2\t0.2\n3\t0.3\n");

    // Not validated until the next sync; clipped to the grid; smaller fills what it has.
    program.Grid().PasteText({3, 4, 3, 5}, "7\tMin\tx\ty\r\nabc\tHour\r\n9\t9\n");
    const StepGrid& g = program.Grid();
    EXPECT_EQ((Texts{g.Cell(3, 4), g.Cell(4, 4), g.Cell(3, 5), g.Cell(4, 5)}),
              (Texts{"7", "Min", "abc", "Hour"}));
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_THROW(program.Sync(), InvalidNumberError);

    program.Grid().PasteText({1, 1, 4, 3}, "8");
    EXPECT_EQ(g.Cell(1, 1), "8");
    EXPECT_EQ(g.Cell(2, 1), "0.1");
    EXPECT_EQ(g.Cell(1, 2), "2");
}

TEST_F(GridEditingTest, PasteNeverWritesStepNumbersOrMeasuredCurrents) {
    std::vector<TGoNgStep> goNgSteps(2);
    GoNgTest goNg(host, timer, goNgSteps);
    goNg.Rebuild();
    goNg.Grid().PasteText({0, 1, 0, 1}, "9\t1\t2\t3\t4\t5");
    const StepGrid& g = goNg.Grid();
    EXPECT_EQ((Texts{g.Cell(0, 1), g.Cell(1, 1), g.Cell(4, 1), g.Cell(5, 1)}),
              (Texts{"1", "1", "4", ""}));
}

} // namespace
} // namespace ln

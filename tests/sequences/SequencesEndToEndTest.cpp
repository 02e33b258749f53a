// A program list run against the simulated supply through the real link
// library: the steps go over the line in order, each held for its time, and
// the supply's reported set-points follow them.
#include "SimulatedPanelFixture.h"
#include "ThreeStepProgram.h"
#include "panel/MainWindow.h"
#include "panel/widgets/ToggleSwitch.h"
#include "sequences/qt/ProgramPage.h"
#include "sequences/qt/SequencePages.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace ln {
namespace {

class SequencesEndToEnd : public test::SimulatedPanelTest {};

TEST_F(SequencesEndToEnd, ThreeStepProgramRunsToItsEndAndTheSupplyFollows) {
    window = std::make_unique<TFormMain>();
    ASSERT_EQ(window->CreationStoppedAt(), 0) << (messages.empty() ? "" : messages[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->SwitchCtrl()->isOn(); }, 8000));

    SequencePages& sequences = window->Sequences();
    sequences.ProgramSteps = test::ThreeStepProgram();
    sequences.Program().Rebuild();
    ProgramPage* page = sequences.ProgramTab();
    page->RunButton()->click();
    ASSERT_TRUE(page->RunButton()->isChecked());
    EXPECT_FALSE(window->SwitchCtrl()->isEnabled()) << "the run locks the front panel";

    // Steps at 1 s, 2 s and 4 s; the run ends at 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->RunButton()->isChecked(); }, 9000));
    EXPECT_TRUE(window->SwitchCtrl()->isEnabled());
    QTest::qWait(800);
    EXPECT_NEAR(window->Model().Displays().PresetV, 2.5, 1e-9);
    EXPECT_NEAR(window->Model().Displays().PresetA, 1.5, 1e-9);

    test::ExpectThreeStepProgramOnLine(test::LinesOf(traffic_));
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
} // namespace ln

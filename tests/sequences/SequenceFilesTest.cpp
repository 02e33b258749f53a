// The sequences inside the main window around parameter files: saving syncs
#include "SupplyLinkProj/supplylink.h"
// the grids first, opening rebuilds them and leaves no GO/NG step pending.
#include "FakeSupplyLink.h"
#include "PanelFixtureFiles.h"
#include "QtTestApp.h"
#include "panel/MainWindow.h"
#include "sequences/ParameterFile.h"
#include "sequences/qt/SequencePages.h"
#include "ui/MessageService.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ln {
namespace {

using test::FakeSupplyLink;

class SequenceFilesTest : public ::testing::Test {
protected:
    SequenceFilesTest() {
        test::TestApp();
        previousHandler_ = SetMessageHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
        window = std::make_unique<TFormMain>([this](LinkMessageHandler) {
            auto fake = std::make_unique<FakeSupplyLink>();
            link = fake.get();
            return fake;
        });
    }
    ~SequenceFilesTest() override {
        window.reset();
        SetMessageHandler(previousHandler_);
    }

    // Polling a supply under PC control that reads 0.5 A.
    void BringUpPolling() {
        link->Status.Current = 0.5;
        test::BringUpPolling(
            *link, [this] { window->Model().TimerReadDataTimer(); },
            [this](std::int32_t code) {
                link->NewDataFlag = code;
                link->OnReceiveData();
            });
    }
    // The supply answers the batch's only step.
    void AnswerStep() {
        window->Model().TimerReadDataTimer();
        link->CtrlResult = 0x80;
        link->NewDataFlag = SUPPLYLINK_REPLY_CTRL_RESULT;
        link->OnReceiveData();
    }

    test::PanelFixtureFolder folder;
    std::vector<std::string> messages;
    FakeSupplyLink* link = nullptr;
    std::unique_ptr<TFormMain> window;

private:
    MessageBoxHandler previousHandler_;
};

TEST_F(SequenceFilesTest, SaveTakesTypedCellsAndABadCellStopsItBeforeAnyFile) {
    SequencePages& sequences = window->Sequences();
    sequences.ProgramSteps.resize(2);
    sequences.Program().Rebuild();
    sequences.Program().Grid().SetCell(kColVoltage, 2, "7.5");
    ASSERT_TRUE(window->SaveParameters("typed.Par"));
    EXPECT_EQ(LoadParameterFile("typed.Par", 1252).ProgramSteps.at(1).StepVoltage, 7.5);

    sequences.GoNgSteps.resize(1);
    sequences.GoNg().Rebuild();
    sequences.GoNg().Grid().SetCell(kColMax, 1, "1,2");
    EXPECT_FALSE(window->SaveParameters("bad.Par"));
    EXPECT_FALSE(std::filesystem::exists("bad.Par"));
    EXPECT_EQ(messages, (std::vector<std::string>{"'1,2' is not a valid floating point value"}));
}

TEST_F(SequenceFilesTest, OpeningAFileRebuildsTheGridsAndLeavesNoStepPending) {
    TParameterSet saved;
    saved.ProgramSteps.resize(3);
    saved.GoNgSteps.resize(2);
    saved.GoNgSteps[1].Preset = 4;
    saved.Settings.RunTimesMode = kRunTimesCustom;
    saved.Settings.RunTimesCount = 5;
    SaveParameterFile("two.Par", saved, 1252);

    BringUpPolling();
    SequencePages& sequences = window->Sequences();
    sequences.GoNgSteps.resize(1);
    sequences.GoNg().Rebuild();
    sequences.GoNg().sbStepGoNgClick();
    ASSERT_EQ(sequences.GoNg().PendingGoNgStep(), 0);

    ASSERT_TRUE(window->OpenParameters("two.Par"));
    EXPECT_EQ(sequences.GoNg().PendingGoNgStep(), -1);
    EXPECT_EQ(sequences.GoNg().Grid().RowCount(), 3);
    EXPECT_EQ(sequences.GoNg().Grid().Cell(kColPreset, 2), "4");
    EXPECT_EQ(sequences.Program().Grid().RowCount(), 4);
    EXPECT_EQ(sequences.Program().RunTimesChoice(), kRunTimesCustom);
    EXPECT_EQ(sequences.Program().SpinValue(), 5);

    AnswerStep();
    EXPECT_EQ(sequences.GoNg().Grid().Cell(kColReal, 1), "") << "nothing was judged";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
} // namespace ln

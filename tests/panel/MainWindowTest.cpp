#include "panel/MainWindow.h"
#include "FakeSupplyLink.h"
#include "PanelFixtureFiles.h"
#include "QtTestApp.h"
#include "about/About.h"
#include "panel/MessageService.h"
#include "panel/widgets/SupplyKnob.h"
#include "panel/widgets/ToggleSwitch.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ln {
namespace {

using test::FakeSupplyLink;
using test::PanelFixtureFolder;
using Calls = std::vector<std::string>;

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        test::TestApp();
        previousHandler_ = SetMessageHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
    }
    ~MainWindowTest() override { SetMessageHandler(previousHandler_); }

    std::unique_ptr<TFormMain> MakeWindow() {
        return std::make_unique<TFormMain>([this](LinkMessageHandler) {
            auto fake = std::make_unique<FakeSupplyLink>();
            link = fake.get();
            return fake;
        });
    }

    // The window polling a recognised supply that reports PC control.
    void BringUpPolling(TFormMain& window) {
        FakeSupplyLink& fake = *link;
        window.Model().TimerReadDataTimer();
        fake.Model = "4305A";
        fake.NewDataFlag = 0x31;
        fake.OnReceiveData();
        fake.Status.CtrlModel = 1;
        fake.Status.VoltageMax = 60;
        fake.NewDataFlag = 0x26;
        fake.OnReceiveData();
        fake.TakeCalls();
    }

    std::vector<std::string> messages;
    FakeSupplyLink* link = nullptr;

private:
    MessageBoxHandler previousHandler_;
};

TEST_F(MainWindowTest, CreationConfiguresTheLinkAndStartsPolling) {
    TConfigRecord config;
    config.PortIndex = 2;
    config.BaudRate = 19200;
    config.SupplyAddress = 7;
    config.VoltageSteps = {0.5, 2.0, 0.25};
    PanelFixtureFolder folder(config);
    auto window = MakeWindow();

    EXPECT_EQ(window->CreationStoppedAt(), 0);
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->TakeCalls(), (Calls{"SetCommPort(3)", "SetCommBaudRate(19200)",
                                        "SetPowerIsSingle(2)", "SetPowerAddress(7)"}));
    EXPECT_TRUE(window->PollTimer()->isActive());
    EXPECT_EQ(window->PollTimer()->interval(), 200);
    EXPECT_EQ(window->Model().Runner().SilentTicks(), 10);
    EXPECT_EQ(window->Model().DisplayDecimals(), 2);
    EXPECT_DOUBLE_EQ(window->Model().VoltageLimit, 60); // last model-table entry
    EXPECT_DOUBLE_EQ(window->KnobVoltage()->arrowStep(), 0.5);
    EXPECT_DOUBLE_EQ(window->KnobVoltage()->wheelStep(), 0.25);
    EXPECT_EQ(window->StatusPanel(0)->text(), " Model:");
    EXPECT_EQ(window->StatusPanel(2)->text(), "  COMM:");
    EXPECT_EQ(window->StatusPanel(3)->width(), 250);

    // The first tick asks for the model.
    window->Model().TimerReadDataTimer();
    EXPECT_EQ(link->TakeCalls(),
              (Calls{"SetPowerStepCount(1)", "SetPowerReadType(0)", "SetPowerRunSteps(0)"}));
    window->close();
    EXPECT_EQ(link->TakeCalls(), Calls{});
    window.reset();
}

TEST_F(MainWindowTest, MissingStartUpFileStopsCreationAtItsStep) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"CountryName.Txt", 1}, {"Icon.ico", 6}, {"PowerType.dat", 7}, {"Config.dat", 10}};
    for (const auto& [file, step] : cases) {
        SCOPED_TRACE(file);
        messages.clear();
        link = nullptr;
        PanelFixtureFolder folder(TConfigRecord{}, {file});
        auto window = MakeWindow();
        EXPECT_EQ(window->CreationStoppedAt(), step);
        ASSERT_EQ(messages.size(), 1u);
        if (file != "CountryName.Txt") { // the language table words its own error
            EXPECT_EQ(messages[0], "Cannot open file \"" + file + "\". No such file or directory");
        }
        EXPECT_EQ(link, nullptr) << "no link after a failed start-up";
        EXPECT_FALSE(window->PollTimer()->isActive());
    }
}

TEST_F(MainWindowTest, ReloadLastParamRequiresTheParameterFile) {
    TConfigRecord config;
    config.ReloadLastParam = 1;
    PanelFixtureFolder folder(config);
    auto window = MakeWindow();
    EXPECT_EQ(window->CreationStoppedAt(), 10);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("AllParam.Par"), std::string::npos);
}

TEST_F(MainWindowTest, KnobInPanelModeShowsTheGuardOnceAtTheEnd) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window);
    link->Status.CtrlModel = 0;
    link->NewDataFlag = 0x26;
    link->OnReceiveData();
    link->TakeCalls();
    ASSERT_FALSE(window->SwitchCtrl()->isOn());

    QTest::keyPress(window->KnobVoltage(), Qt::Key_Up);
    EXPECT_TRUE(messages.empty());
    QTest::keyRelease(window->KnobVoltage(), Qt::Key_Up);
    EXPECT_EQ(messages, (std::vector<std::string>{"Not PC control mode!"}));
    EXPECT_EQ(link->TakeCalls(), Calls{});
}

TEST_F(MainWindowTest, KnobStepInPcModeSendsTheSetPointAndShowsIt) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window);
    QTest::keyClick(window->KnobCurrent(), Qt::Key_PageUp);
    EXPECT_EQ(link->TakeCalls(), (Calls{"SetPowerStepCount(2)", "SetPowerCurrentPreset(0,1)",
                                        "SetPowerCurrentPreset(1,1)"}));
    EXPECT_DOUBLE_EQ(window->Model().Displays().PresetA, 1.0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindowTest, RightButtonOnTheOutputSwitchResendsItsState) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window);
    ToggleSwitch* run = window->SwitchRun();
    ASSERT_FALSE(run->isOn());
    QTest::mouseClick(run, Qt::RightButton, Qt::NoModifier, run->rect().center());
    EXPECT_FALSE(run->isOn());
    EXPECT_EQ(link->TakeCalls(), (Calls{"SetPowerStepCount(1)", "SetPowerOutputState(0,0)"}));
    QTest::mouseClick(run, Qt::LeftButton, Qt::NoModifier, run->rect().center());
    EXPECT_TRUE(run->isOn());
    EXPECT_EQ(link->TakeCalls(), (Calls{"SetPowerStepCount(1)", "SetPowerOutputState(0,1)"}));
}

TEST_F(MainWindowTest, FrontPanelLockDisablesInputsButStatusStillMovesTheKnob) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window);
    window->SetFrontPanelEnabled(false);
    EXPECT_FALSE(window->KnobVoltage()->isEnabled());
    EXPECT_FALSE(window->SwitchLocal()->isEnabled());

    QTest::keyClick(window->KnobVoltage(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(window->KnobVoltage()->position(), 0.0);
    link->Status.VoltagePreset = 12.5;
    link->NewDataFlag = 0x26;
    link->OnReceiveData();
    EXPECT_DOUBLE_EQ(window->KnobVoltage()->position(), 12.5);
    EXPECT_FALSE(window->Model().Runner().PollStatus()); // the last batch goes out again
    window->SetFrontPanelEnabled(true);
    EXPECT_TRUE(window->KnobVoltage()->isEnabled());
}

TEST_F(MainWindowTest, DoublingTheWindowDoublesKnobsAndStatusPanels) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    window->show();
    QApplication::processEvents();
    const QSize designSize = window->size();
    const QSize knob = window->KnobVoltage()->size();
    const int dial = window->KnobVoltage()->knobRect().width();
    const int panel0 = window->StatusPanel(0)->width();

    window->resize(designSize * 2);
    QApplication::processEvents();
    // The knob's cell and its dial grow at least as much as the window: fixed
    // parts (labels, margins) do not, and at design size the knob is at its minimum.
    EXPECT_GE(window->KnobVoltage()->width(), 2 * knob.width() - 4);
    EXPECT_GE(window->KnobVoltage()->height(), 2 * knob.height() - 4);
    EXPECT_GE(window->KnobVoltage()->knobRect().width(), 2 * dial - 2);
    EXPECT_NEAR(window->StatusPanel(0)->width(), 2 * panel0, 4);

    // A status text never moves the bar's panels: only the panel repaints.
    const QRect before = window->StatusPanel(3)->geometry();
    window->StatusPanel(3)->setText(QString(60, QLatin1Char('x')));
    QApplication::processEvents();
    EXPECT_EQ(window->StatusPanel(3)->geometry(), before);
}

TEST_F(MainWindowTest, HelpButtonMenuOpensOnAnyMouseButton) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    window->show();
    auto* about = new TFormAbout(window.get());
    QApplication::processEvents();

    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mousePress(window->HelpButton(), button, Qt::KeyboardModifiers(), QPoint(5, 7));
        ASSERT_TRUE(window->HelpMenu()->isVisible()) << button;
        window->HelpMenu()->hide();
    }
    const QList<QAction*> entries = window->HelpMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), "Context");
    EXPECT_EQ(entries[1]->text(), "About...");

    // "About..." shows the About box modally.
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        if (shown != nullptr)
            shown->close();
    });
    entries[1]->trigger();
    EXPECT_EQ(shown, about);

    // "Context" without the manual beside the program says which file is missing.
    entries[0]->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("LN4300.html"), std::string::npos) << messages[0];
}

} // namespace
} // namespace ln

#include "panel/MainWindow.h"
#include "FakeSupplyLink.h"
#include "FileBytes.h"
#include "PanelFixtureFiles.h"
#include "QtTestApp.h"
#include "SupplyLinkProj/supplylink.h"
#include "about/About.h"
#include "panel/DlgConfigSys.h"
#include "panel/WindowSet.h"
#include "panel/widgets/NumericField.h"
#include "panel/widgets/SupplyKnob.h"
#include "panel/widgets/ToggleSwitch.h"
#include "plots/ChartPlot.h"
#include "plots/MainWindowCharts.h"
#include "plots/PreviewWindows.h"
#include "sequences/qt/ProgramPage.h"
#include "sequences/qt/SequencePages.h"
#include "sequences/qt/StepGridView.h"
#include "sequences/qt/SweepGroup.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <qwt_plot.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace ln {
namespace {

using test::FakeSupplyLink;
using test::PanelFixtureFolder;
using Calls = std::vector<std::string>;

// A dialog set for a window made on its own.
class DialogList : public IDialogSource {
public:
    std::vector<QDialog*> List;
    const std::vector<QDialog*>& Dialogs() const override { return List; }
};

// Closes the next modal dialog with the given result once it shows.
void CloseNextModal(int result, QWidget** seen = nullptr) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (seen != nullptr)
            *seen = dialog;
        if (dialog != nullptr)
            dialog->done(result);
    });
}

// AllParam.Par as another copy of the program would write it.
std::string HandMadeParameterFile() {
    test::FileBytes file;
    file.Double(12.0).Double(1.5).Zeros(144);
    file.Double(1.0).Double(10.0).Double(0.5).Double(2.0).U8(2).Zeros(3).I32(4);
    file.I32(2);
    file.Double(5.0).Double(1.0).Double(2.0).U8(0).Zeros(7);
    file.Double(10.0).Double(0.5).Double(0.05).U8(1).Zeros(7);
    file.I32(1);
    file.Double(5.0).Double(1.2).Double(0.8).Double(2.0).Zeros(8).U8(1).Zeros(7);
    file.Text("12.00V/1.50A");
    for (int k = 2; k <= 10; ++k)
        file.Text("HotKey" + std::to_string(k));
    return file.Bytes();
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        test::TestApp();
        previousHandler_ = SetMessageHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
    }
    ~MainWindowTest() override { SetMessageHandler(previousHandler_); }

    // Makes the window's link a fake one that the test reaches through `link`.
    auto FakeLinkFactory() {
        return [this](LinkMessageHandler showMessage) {
            auto fake = std::make_unique<FakeSupplyLink>();
            link = fake.get();
            linkMessage = std::move(showMessage);
            return fake;
        };
    }

    std::unique_ptr<TFormMain> MakeWindow() {
        return std::make_unique<TFormMain>(FakeLinkFactory());
    }

    // The window polling a recognised supply that reports PC control.
    void BringUpPolling(TFormMain& window) {
        FakeSupplyLink& fake = *link;
        test::BringUpPolling(
            fake, [&window] { window.Model().TimerReadDataTimer(); },
            [&fake](std::int32_t code) {
                fake.NewDataFlag = code;
                fake.OnReceiveData();
            });
        fake.TakeCalls();
    }

    std::vector<std::string> messages;
    FakeSupplyLink* link = nullptr;
    LinkMessageHandler linkMessage;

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
    EXPECT_EQ(window->StatusPanel(StatusPanelId::Model)->text(), " Model:");
    EXPECT_EQ(window->StatusPanel(StatusPanelId::Comm)->text(), "  COMM:");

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
    link->NewDataFlag = SUPPLYLINK_REPLY_STATUS;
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

// A status reply moves the knob with the widget's signals blocked; the widget
// must still take that position as known, or the user's next move is measured
// from a stale one and lost.
TEST_F(MainWindowTest, UserMoveAfterAStatusReplyIsSentFromTheReportedPosition) {
    const auto wheelDown = [](SupplyKnob* knob) {
        QWheelEvent notch(QPointF(10, 10), knob->mapToGlobal(QPoint(10, 10)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &notch);
    };
    const auto key = [](Qt::Key k) { return [k](SupplyKnob* knob) { QTest::keyClick(knob, k); }; };
    const struct {
        const char* name;
        std::function<void(SupplyKnob*)> act;
        const char* sent;
    } cases[] = {
        {"Home", key(Qt::Key_Home), "0"},
        {"Page Down", key(Qt::Key_PageDown), "4"},
        {"Down", key(Qt::Key_Down), "4.9"},
        {"wheel notch down", wheelDown, "4.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixtureFolder folder;
        auto window = MakeWindow();
        BringUpPolling(*window);
        // The knob last reported the very value the user's move will land on,
        // then the supply put it at 5.
        const std::string value = c.sent;
        window->KnobVoltage()->setPosition(std::stod(value));
        if (!window->Model().Runner().PollStatus()) {
            // The moved knob sent the last batch, the model request, once more.
            window->Model().TimerReadDataTimer();
            link->NewDataFlag = SUPPLYLINK_REPLY_MODEL;
            link->OnReceiveData();
            ASSERT_TRUE(window->Model().Runner().PollStatus());
        }
        link->Status.VoltagePreset = 5;
        link->NewDataFlag = SUPPLYLINK_REPLY_STATUS;
        link->OnReceiveData();
        ASSERT_DOUBLE_EQ(window->KnobVoltage()->position(), 5.0);
        link->TakeCalls();

        c.act(window->KnobVoltage());
        EXPECT_EQ(link->TakeCalls(),
                  (Calls{"SetPowerStepCount(2)", "SetPowerVoltagePreset(0," + value + ")",
                         "SetPowerVoltagePreset(1," + value + ")"}));
        EXPECT_DOUBLE_EQ(window->KnobVoltage()->position(), std::stod(value));
        EXPECT_DOUBLE_EQ(window->Model().Knob(KnobId::Voltage).Position, std::stod(value));
    }
}

TEST_F(MainWindowTest, KnobsTurnUpToTheirDesignMaximaUntilAModelIsRecognised) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    EXPECT_DOUBLE_EQ(window->KnobVoltage()->maximum(), 35.3);
    EXPECT_DOUBLE_EQ(window->KnobCurrent()->maximum(), 50.0);
    EXPECT_DOUBLE_EQ(window->Model().Knob(KnobId::Voltage).Maximum, 35.3);
    EXPECT_DOUBLE_EQ(window->Model().Knob(KnobId::Current).Maximum, 50.0);

    // A model missing from the table leaves the current knob at its design range.
    window->Model().TimerReadDataTimer();
    link->Model = "9999Z";
    link->NewDataFlag = SUPPLYLINK_REPLY_MODEL;
    link->OnReceiveData();
    ASSERT_EQ(window->StatusPanel(StatusPanelId::Model)->text(), "Power Model error!");
    link->Status.CtrlModel = 1;
    link->Status.VoltageMax = 30;
    link->Status.CurrentPreset = 1.5;
    link->NewDataFlag = SUPPLYLINK_REPLY_STATUS;
    link->OnReceiveData();
    EXPECT_DOUBLE_EQ(window->KnobCurrent()->position(), 1.5);
    EXPECT_DOUBLE_EQ(window->KnobCurrent()->maximum(), 50.0);
    EXPECT_DOUBLE_EQ(window->KnobVoltage()->maximum(), 30.0);

    window->KnobCurrent()->setPosition(0);
    link->TakeCalls();
    QTest::keyClick(window->KnobCurrent(), Qt::Key_Up);
    EXPECT_EQ(link->TakeCalls(), (Calls{"SetPowerStepCount(2)", "SetPowerCurrentPreset(0,0.1)",
                                        "SetPowerCurrentPreset(1,0.1)"}));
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
    link->NewDataFlag = SUPPLYLINK_REPLY_STATUS;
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
    const int panel0 = window->StatusPanel(StatusPanelId::Model)->width();

    window->resize(designSize * 2);
    QApplication::processEvents();
    // The knob's cell and its dial grow at least as much as the window: fixed
    // parts (labels, margins) do not, and at design size the knob is at its minimum.
    EXPECT_GE(window->KnobVoltage()->width(), 2 * knob.width() - 4);
    EXPECT_GE(window->KnobVoltage()->height(), 2 * knob.height() - 4);
    EXPECT_GE(window->KnobVoltage()->knobRect().width(), 2 * dial - 2);
    EXPECT_NEAR(window->StatusPanel(StatusPanelId::Model)->width(), 2 * panel0, 4);

    // A status text never moves the bar's panels: only the panel repaints.
    const QRect before = window->StatusPanel(StatusPanelId::Clock)->geometry();
    window->StatusPanel(StatusPanelId::Clock)->setText(QString(60, QLatin1Char('x')));
    QApplication::processEvents();
    EXPECT_EQ(window->StatusPanel(StatusPanelId::Clock)->geometry(), before);
}

TEST_F(MainWindowTest, PanelReadsWellFromItsMinimumSizeUp) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window); // a 60 V / 5 A model: scale labels "60" against "5"
    window->show();
    QApplication::processEvents();
    const QSize design = window->size();
    const int shares[] = {200, 160, 200, 250};
    for (const QSize& size : {window->minimumSizeHint(), design, design * 2}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window->resize(size);
        QApplication::processEvents();

        // The status panels share the bar in their proportions; the clock is not cut.
        QWidget* bar = window->StatusPanel(StatusPanelId::Model)->parentWidget();
        const QLabel* clock = window->StatusPanel(StatusPanelId::Clock);
        EXPECT_LE(clock->mapTo(window.get(), QPoint(clock->width(), 0)).x(), window->width());
        for (int i = 0; i < kStatusPanelCount; ++i)
            EXPECT_NEAR(window->StatusPanel(StatusPanelId(i))->width(),
                        bar->width() * shares[i] / 810.0, 3)
                << i;

        // The same dial whatever the labels; a pixel of rounding between the cells.
        EXPECT_NEAR(window->KnobVoltage()->knobRect().width(),
                    window->KnobCurrent()->knobRect().width(), 1);
        for (ToggleSwitch* sw : {window->SwitchCtrl(), window->SwitchRun(), window->SwitchLocal()})
            EXPECT_GE(sw->height(), sw->minimumSizeHint().height())
                << sw->objectName().toStdString();

        // Each axis holds its labels without one running into the next.
        for (const char* name : {"iPlotVoltage", "iPlotCurrent"}) {
            auto* plot = window->findChild<QwtPlot*>(name);
            ASSERT_NE(plot, nullptr);
            const QFontMetrics metrics(plot->axisWidget(QwtPlot::yLeft)->font());
            // The closest two neighbouring labels on an axis, in pixels.
            const auto closest = [&](int axis) {
                const QwtScaleMap map = plot->canvasMap(axis);
                const QList<double> ticks = plot->axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick);
                double least = 1e9;
                for (int i = 1; i < ticks.size(); ++i)
                    least = std::min(
                        least, std::abs(map.transform(ticks[i]) - map.transform(ticks[i - 1])));
                return least;
            };
            // Digits have no descenders: labels touch when their centres are
            // closer than the drawn digits are high.
            const int digitHeight =
                metrics.tightBoundingRect(QStringLiteral("0123456789")).height();
            EXPECT_GT(closest(QwtPlot::yLeft), digitHeight) << name;
            EXPECT_GE(closest(QwtPlot::xBottom), metrics.horizontalAdvance("100 ")) << name;
        }
    }
}

TEST_F(MainWindowTest, ALostLinkHidesRunAndStepAndNothingElseMoves) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window);
    window->show();
    QApplication::processEvents();
    const std::vector<QWidget*> buttons = window->findChild<SequencePages*>()->RunAndStepButtons();
    const auto places = [&] {
        std::map<QWidget*, std::array<int, 4>> where; // left, top, width, height
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible()) {
                const QPoint at = widget->mapTo(window.get(), QPoint(0, 0));
                where[widget] = {at.x(), at.y(), widget->width(), widget->height()};
            }
        return where;
    };
    const auto before = places();

    link->NewDataFlag = 0; // the reply watch gave up
    link->OnReceiveData();
    QApplication::processEvents();

    for (QWidget* button : buttons)
        EXPECT_FALSE(button->isVisible()) << button->objectName().toStdString();
    const auto after = places();
    for (const auto& [widget, rect] : after) {
        ASSERT_TRUE(before.count(widget)) << widget->objectName().toStdString();
        EXPECT_EQ(before.at(widget), rect) << widget->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, StatusRepliesFeedTheStripChartsAndTheModelSetsTheirSpans) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    link->Status.Voltage = 12.5;
    link->Status.Current = 1.25;
    BringUpPolling(*window); // model 4305A: 60 V, 5 A; one status reply
    const ChartModel& voltage = window->Charts().iPlotVoltage()->Model();
    const ChartModel& current = window->Charts().iPlotCurrent()->Model();
    EXPECT_EQ(voltage.ValueAxis(0).Range().Span, 60);
    EXPECT_EQ(current.ValueAxis(0).Range().Span, 5);
    ASSERT_EQ(voltage.Points(0).Size(), 1u);
    EXPECT_EQ(voltage.Points(0).Newest().Value, 12.5);
    ASSERT_EQ(current.Points(0).Size(), 1u);
    EXPECT_EQ(current.Points(0).Newest().Value, 1.25);
}

TEST_F(MainWindowTest, HelpButtonMenuOpensOnAnyMouseButton) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    window->show();
    DialogList dialogs;
    auto* about = new TFormAbout(window.get());
    dialogs.List = {about};
    window->UseDialogs(&dialogs);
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

TEST_F(MainWindowTest, ParameterFileComesBackAtStartAndGoesOutUnchangedAtClose) {
    TConfigRecord config;
    config.ReloadLastParam = 1;
    PanelFixtureFolder folder(config);
    const std::string original = HandMadeParameterFile();
    WriteFile("AllParam.Par", original);

    auto window = MakeWindow();
    ASSERT_EQ(window->CreationStoppedAt(), 0) << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(window->HotKeyButton(0)->text(), "12.00V/1.50A");
    EXPECT_EQ(window->Parameters().ProgramSteps.size(), 2u);
    EXPECT_EQ(window->Parameters().Settings.RunTimesCount, 4);
    window->close();
    EXPECT_EQ(ReadFile("AllParam.Par"), original);
}

TEST_F(MainWindowTest, OpeningADamagedFileLeavesEverythingAsItWas) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    ASSERT_TRUE(window->OpenParameters("AllParamCopy.Par") == false); // missing
    WriteFile("good.Par", HandMadeParameterFile());
    ASSERT_TRUE(window->OpenParameters("good.Par"));
    messages.clear();

    const std::string good = HandMadeParameterFile();
    for (const std::size_t cut : {std::size_t{100}, std::size_t{250}, good.size() - 5}) {
        SCOPED_TRACE(cut);
        WriteFile("bad.Par", good.substr(0, cut));
        EXPECT_FALSE(window->OpenParameters("bad.Par"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("\"bad.Par\""), std::string::npos) << messages[0];
        messages.clear();
        EXPECT_EQ(window->Parameters().ProgramSteps.size(), 2u);
        EXPECT_EQ(window->Parameters().GoNgSteps.size(), 1u);
        EXPECT_EQ(window->Parameters().Settings.HotKeyTable[0].Voltage, 12.0);
        EXPECT_EQ(window->HotKeyButton(0)->text(), "12.00V/1.50A");
    }
}

TEST_F(MainWindowTest, HotKeyButtonsApplyOnLeftClickAndOfferTheMenuOnRightClick) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    window->show();
    BringUpPolling(*window);
    window->Parameters().Settings.HotKeyTable[2] = {7.5, 0.25};
    QPushButton* third = window->HotKeyButton(2);

    QTest::mouseClick(third, Qt::LeftButton);
    EXPECT_EQ(link->TakeCalls(), (Calls{"SetPowerStepCount(2)", "SetPowerVoltagePreset(0,7.5)",
                                        "SetPowerCurrentPreset(1,0.25)"}));
    EXPECT_TRUE(third->isChecked());
    QTest::mouseClick(third, Qt::LeftButton);
    EXPECT_TRUE(third->isChecked());
    EXPECT_EQ(link->TakeCalls(), Calls{});

    QPushButton* fourth = window->HotKeyButton(3);
    QTest::mouseClick(fourth, Qt::RightButton);
    EXPECT_TRUE(window->HotKeyMenu()->isVisible());
    window->HotKeyMenu()->hide();
    EXPECT_FALSE(fourth->isChecked());
    EXPECT_TRUE(third->isChecked());
    EXPECT_EQ(window->HotKeys().LastHotKeyButton(), 3);
    EXPECT_EQ(link->TakeCalls(), Calls{});
}

TEST_F(MainWindowTest, ConfigButtonShowsTheDialogAndRestartsPollingAfterCancel) {
    PanelFixtureFolder folder;
    WindowSet windows(FakeLinkFactory());
    TFormMain& window = windows.Main();
    ASSERT_NE(windows.Dialog<TFormConfigSys>(), nullptr);
    EXPECT_EQ(windows.Dialog<TFormConfigSys>()->objectName(), "FormConfigSys");
    link->TakeCalls();
    messages.clear(); // the About box's picture is not in the fixture
    const std::string before = ReadFile("Config.dat");

    QWidget* shown = nullptr;
    CloseNextModal(QDialog::Rejected, &shown);
    window.ConfigButton()->click();
    EXPECT_EQ(shown, windows.Dialog<TFormConfigSys>());
    EXPECT_EQ(link->TakeCalls(),
              (Calls{"SetCommStop", "SetPowerIsSingle(2)", "SetPowerAddress(0)"}));
    EXPECT_TRUE(window.PollTimer()->isActive());
    EXPECT_EQ(ReadFile("Config.dat"), before);

    CloseNextModal(QDialog::Accepted);
    window.ConfigButton()->click();
    EXPECT_EQ(ReadFile("Config.dat"), before);
    EXPECT_EQ(link->Calls.back(), "SetPowerAddress(0)");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(MainWindowTest, PlotButtonsOpenTheirPreviews) {
    PanelFixtureFolder folder;
    WindowSet windows(FakeLinkFactory());
    TFormMain& window = windows.Main();
    messages.clear(); // the About box's picture is not in the fixture

    QWidget* shown = nullptr;
    CloseNextModal(QDialog::Accepted, &shown);
    window.Sequences().SweepBox()->PlotButton()->click();
    EXPECT_EQ(shown, windows.Dialog<TFormScanVoltage>());

    shown = nullptr;
    CloseNextModal(QDialog::Accepted, &shown);
    window.Sequences().ProgramTab()->PlotButton()->click();
    EXPECT_EQ(shown, windows.Dialog<TFormProgramChart>());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The hot-key editor changes its own button's caption and preset and nothing
// else: a cell typed but not yet read, the run-times choice and the red marks of
// the last run are the user's work, whether the editor closes with Ok or not.
TEST_F(MainWindowTest, HotKeyEditorLeavesTheOtherUnsavedWorkAlone) {
    PanelFixtureFolder folder;
    WindowSet windows(FakeLinkFactory());
    TFormMain& window = windows.Main();
    window.Parameters().ProgramSteps = {TProgramStep{1, 0.1, 1}, TProgramStep{2, 0.2, 2}};
    window.Parameters().GoNgSteps.resize(2);
    window.ShowStoredSettings();
    SequencePages& pages = window.Sequences();
    QPushButton* edited = window.HotKeyButton(4);
    const QString untouched = window.HotKeyButton(3)->text();

    struct Case {
        const char* name;
        int result;
        QString caption;
    };
    const Case cases[] = {{"cancel", QDialog::Rejected, edited->text()},
                          {"ok", QDialog::Accepted, "0.000V/0.000A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pages.Program().Grid().SetCell(kColVoltage, 1, "7.25");
        pages.ProgramTab()->RunTimesGroup()->button(1)->click(); // "Repeat"
        pages.GoNg().Grid().SetMarks({2});

        QTest::mouseClick(edited, Qt::RightButton);
        window.HotKeyMenu()->hide();
        CloseNextModal(c.result);
        window.HotKeyMenu()->actions().front()->trigger();

        EXPECT_EQ(pages.Program().Grid().Cell(kColVoltage, 1), "7.25");
        EXPECT_EQ(pages.Program().RunTimesChoice(), 1);
        EXPECT_TRUE(pages.ProgramTab()->RunTimesGroup()->button(1)->isChecked());
        EXPECT_TRUE(pages.GoNg().Grid().Marked(2));
        EXPECT_EQ(edited->text(), c.caption);
        EXPECT_EQ(window.HotKeyButton(3)->text(), untouched);
    }
}

// A run's progress panel has its place from the start, so nothing moves when it
// shows: not the grid above it, not the panel beside it. And with that place
// taken, the grid still shows six whole steps at the window's design size.
TEST_F(MainWindowTest, ProgressPanelKeepsItsPlaceWhenARunShowsIt) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    BringUpPolling(*window);
    window->Parameters().ProgramSteps.assign(8, TProgramStep{1, 0.1, 1});
    window->ShowStoredSettings();
    ProgramPage* page = window->Sequences().ProgramTab();
    window->findChild<QTabWidget*>("TePageControl")->setCurrentWidget(page);
    window->show();
    QApplication::processEvents();
    const auto places = [&] {
        std::map<QWidget*, std::array<int, 4>> where; // left, top, width, height
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible()) {
                const QPoint at = widget->mapTo(window.get(), QPoint(0, 0));
                where[widget] = {at.x(), at.y(), widget->width(), widget->height()};
            }
        return where;
    };
    const auto before = places();
    const QTableView* grid = page->GridView();
    EXPECT_LE(grid->rowViewportPosition(5) + grid->rowHeight(5), grid->viewport()->height())
        << "rows of " << grid->rowHeight(5) << " px in " << grid->viewport()->height() << " px";

    page->RunButton()->click();
    window->Sequences().Program().TimerProgramRunTimer();
    QApplication::processEvents();

    ASSERT_TRUE(page->ProgressPanel()->isVisible());
    for (const auto& [widget, rect] : before) {
        const auto now = places();
        ASSERT_TRUE(now.count(widget)) << widget->objectName().toStdString();
        EXPECT_EQ(now.at(widget), rect) << widget->objectName().toStdString();
    }
    page->StopButton()->click();
}

// The preview corrects a step of 0 to 1 in the settings; the box must say so.
TEST_F(MainWindowTest, SweepPreviewShowsTheStepItCorrected) {
    PanelFixtureFolder folder;
    WindowSet windows(FakeLinkFactory());
    TFormMain& window = windows.Main();
    QLineEdit* step = window.Sequences().SweepBox()->Box(2);
    step->setText("0");
    ASSERT_EQ(window.Sequences().Settings.SweepStep, 0);

    CloseNextModal(QDialog::Accepted);
    window.Sequences().SweepBox()->PlotButton()->click();
    EXPECT_EQ(window.Sequences().Settings.SweepStep, 1);
    EXPECT_EQ(step->text(), "1");
}

// The sweep setting a box with this Tag feeds.
double SweepSetting(const TSettingsBlock& settings, int tag) {
    const double values[] = {settings.SweepStart, settings.SweepStop, settings.SweepStep,
                             settings.SweepDelay};
    return values[tag];
}

// Every number the user types takes "." as decimal point, whatever the locale:
// under one that writes 2,5, typing 2.5 must give 2.5 in each kind of entry.
TEST_F(MainWindowTest, EveryNumberEntryReadsAPointUnderACommaLocale) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct RestoreLocale {
        QLocale locale;
        ~RestoreLocale() { QLocale::setDefault(locale); }
    } restore{previous};
    PanelFixtureFolder folder;
    WindowSet windows(FakeLinkFactory());
    TFormMain& window = windows.Main();
    window.Parameters().ProgramSteps = {TProgramStep{1, 0.1, 1}};
    window.ShowStoredSettings();
    messages.clear(); // the About box's picture is not in the fixture
    const auto typeInto = [](QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };

    // One row per kind of entry; each finds its widgets in every window and
    // gives back the value the program took from "2.5".
    struct Kind {
        const char* name;
        std::function<std::vector<QWidget*>()> entries;
        std::function<double(QWidget*)> enter;
    };
    const auto all = [&window](auto* kind) {
        using Widget = std::remove_pointer_t<decltype(kind)>;
        std::vector<QWidget*> found;
        for (Widget* w : window.findChildren<Widget*>())
            found.push_back(w);
        return found;
    };
    const Kind kinds[] = {
        {"fill value and chart fields", [&] { return all(static_cast<QDoubleSpinBox*>(nullptr)); },
         [&](QWidget* w) {
             auto* spin = static_cast<QDoubleSpinBox*>(w);
             spin->setValue(1);
             EXPECT_FALSE(spin->text().contains(',')) << spin->text().toStdString();
             typeInto(spin->findChild<QLineEdit*>(), "2.5");
             spin->interpretText();
             return spin->value();
         }},
        {"configuration and hot-key fields",
         [&] { return all(static_cast<NumericField*>(nullptr)); },
         [&](QWidget* w) {
             auto* field = static_cast<NumericField*>(w);
             typeInto(field, "2.5");
             EXPECT_TRUE(field->Commit());
             return field->Value();
         }},
        {"sweep boxes",
         [&] {
             std::vector<QWidget*> boxes;
             for (int tag = 0; tag < 4; ++tag)
                 boxes.push_back(window.Sequences().SweepBox()->Box(tag));
             return boxes;
         },
         [&](QWidget* w) {
             typeInto(static_cast<QLineEdit*>(w), "2.5");
             return SweepSetting(window.Sequences().Settings, w->property("Tag").toInt());
         }},
        {"program grid cells",
         [&] { return std::vector<QWidget*>{window.Sequences().ProgramTab()->GridView()}; },
         [&](QWidget* w) {
             auto* view = static_cast<QTableView*>(w);
             const QModelIndex cell = view->model()->index(0, kColVoltage);
             view->setCurrentIndex(cell);
             view->edit(cell);
             auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             if (editor == nullptr)
                 editor = view->findChild<QLineEdit*>();
             EXPECT_NE(editor, nullptr);
             if (editor == nullptr)
                 return 0.0;
             typeInto(editor, "2.5");
             QTest::keyClick(editor, Qt::Key_Return);
             QApplication::processEvents();
             window.Sequences().SyncGrids();
             return window.Parameters().ProgramSteps.at(0).StepVoltage;
         }},
    };
    window.show();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<QWidget*> entries = kind.entries();
        EXPECT_FALSE(entries.empty());
        for (QWidget* entry : entries) {
            SCOPED_TRACE(entry->objectName().toStdString());
            EXPECT_EQ(kind.enter(entry), 2.5);
        }
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(MainWindowTest, NoDeviceFoundSaysWhyEachPortGaveNothing) {
    PanelFixtureFolder folder;
    auto window = MakeWindow();
    ASSERT_NE(link, nullptr);
    link->Findings = {{1, SUPPLYLINK_ERROR_PORT_BUSY, EBUSY, "/dev/ttyUSB0"},
                      {2, SUPPLYLINK_ERROR_PORT_NOT_FOUND, ENOENT, "/dev/ttyUSB1"}};
    messages.clear();
    linkMessage("No device was found!", SUPPLYLINK_ERROR_NO_DEVICE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("No device was found!\n\nCOM1 (/dev/ttyUSB0): busy: ", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("\nCOM2 (/dev/ttyUSB1): not present"), std::string::npos)
        << messages[0];
    // Other messages of the link come as they are.
    linkMessage("/dev/ttyS0 (COM1) is not a serial device.", SUPPLYLINK_ERROR_PORT_NOT_SERIAL);
    EXPECT_EQ(messages.back(), "/dev/ttyS0 (COM1) is not a serial device.");
}

TEST(ConfigDialog, MaximumVoltageFieldReachesTheCeilingItIsGiven) {
    test::TestApp();
    TFormConfigSys dialog;
    const struct {
        double ceiling;
        double value;
        double kept;
    } cases[] = {{50, 150, 50}, {150, 150, 150}, {60, 60, 60}, {150, 0.5, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ceiling);
        TConfigDialogValues values;
        values.MaxVoltageCeiling = c.ceiling;
        values.MaxVoltage = c.value;
        dialog.Fill(values);
        EXPECT_EQ(dialog.Values().MaxVoltage, c.kept);
    }
}

} // namespace
} // namespace ln

#include "LanguageFixture.h"
#include "QtTestApp.h"
#include "language/ApplyLanguage.h"
#include "language/ChartTextProperties.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"
#include "plots/ChartCursors.h"
#include "plots/ChartPlot.h"
#include "plots/ChartWindowParts.h"
#include "plots/LargeChartWindow.h"
#include "plots/MainWindowCharts.h"
#include "plots/PreviewWindows.h"
#include "ui/MessageService.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <qwt_plot_canvas.h>

#include <gtest/gtest.h>

namespace ln {
namespace {

// The front panel's part in the charts: the two strip charts and, as its
// children, the four chart windows.
struct ChartsFixture : test::WithTestApp {
    QWidget window;
    MainWindowCharts charts{&window, &window};
    TFormVoltageLargeChart* voltageLarge = new TFormVoltageLargeChart(&window);
    TFormCurrentLargeChart* currentLarge = new TFormCurrentLargeChart(&window);
    TFormScanVoltage* sweep = new TFormScanVoltage(&window);
    TFormProgramChart* program = new TFormProgramChart(&window);
};

// Runs open() while a modal window will be shown, closing it once it shows and
// handing it to look() first.
void WhileModal(QDialog* dialog, const std::function<void()>& open,
                const std::function<void()>& look) {
    QTimer::singleShot(0, dialog, [dialog, look] {
        look();
        dialog->reject();
    });
    open();
}

std::vector<double> Values(const PointStore& points) {
    std::vector<double> out;
    for (const ChartPoint& p : points.ToVector())
        out.push_back(p.Value);
    return out;
}

TEST(ChartTextContractTest, EveryChartWidgetTakesEveryDeclaredTextAndEveryPlanFindsItsTargets) {
    ChartsFixture f;
    ln::test::TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    folder.Write("German.Lng", ln::test::LanguageFileBytes(ln::test::NumberedTexts(120)));
    TLoadSource table(folder.Path(), 0x0407);
    table.ReadSource();
    ASSERT_TRUE(table.Loaded());

    for (ChartPlot* chart : {f.charts.iPlotVoltage(), &f.voltageLarge->Chart(), &f.sweep->Chart(),
                             &f.program->Chart()}) {
        for (const char* name : chart_text::kAll) {
            const int index = chart->metaObject()->indexOfProperty(name);
            ASSERT_GE(index, 0) << name;
            const QMetaProperty property = chart->metaObject()->property(index);
            EXPECT_TRUE(property.isWritable()) << name;
            EXPECT_EQ(property.userType(), QMetaType::QString) << name;
        }
    }
    const std::pair<QWidget*, const LanguagePlan*> windows[] = {
        {f.voltageLarge, &VoltageLargeChartLanguagePlan()},
        {f.currentLarge, &CurrentLargeChartLanguagePlan()},
        {f.sweep, &ScanVoltageLanguagePlan()},
        {f.program, &ProgramChartLanguagePlan()},
    };
    for (const auto& [window, plan] : windows)
        EXPECT_EQ(ApplyLanguage(window, &table, *plan), QStringList())
            << window->objectName().toStdString();

    // The texts land where the legend and the title show them.
    EXPECT_EQ(f.program->windowTitle(), "T117");
    EXPECT_EQ(f.program->Chart().TitleText(), "T5");
    EXPECT_EQ(f.program->Chart().Channel1Title(), "T87");
    EXPECT_EQ(f.currentLarge->Chart().LegendMeanText(), "T92");
    EXPECT_EQ(f.currentLarge->Button("sbTrack")->toolTip(), "T110");
}

TEST(MainWindowChartsTest, DoubleClickOpensTheLargeChartWithACopyEveryTime) {
    ChartsFixture f;
    for (double v : {1.0, 2.0, 3.0})
        f.charts.AppendReading(v, v / 10);
    // Hidden windows take no readings of their own.
    EXPECT_TRUE(f.voltageLarge->Chart().Model().Points(0).Empty());

    const std::vector<double> expected[] = {{1, 2, 3, 4}, {1, 2, 3, 4, 4}};
    for (int opening = 0; opening < 2; ++opening) {
        std::vector<double> shown;
        WhileModal(
            f.voltageLarge, [&] { f.charts.iPlotVoltageDblClick(); },
            [&] {
                f.charts.AppendReading(4.0, 0.4); // polling goes on meanwhile
                shown = Values(f.voltageLarge->Chart().Model().Points(0));
            });
        EXPECT_EQ(shown, expected[opening]) << "opening " << opening;
    }
    EXPECT_EQ(Values(f.charts.iPlotVoltage()->Model().Points(0)),
              (std::vector<double>{1, 2, 3, 4, 4}));

    // The "LargePlot" entry of the current chart's menu does what a double-click does.
    bool opened = false;
    QAction* largePlot = f.charts.pmMainCurrent()->findChild<QAction*>("pmCurrentLargePlot");
    ASSERT_NE(largePlot, nullptr);
    WhileModal(
        f.currentLarge, [&] { largePlot->trigger(); },
        [&] {
            opened = true;
            EXPECT_EQ(f.currentLarge->Chart().Model().Points(0).Size(), 5u);
        });
    EXPECT_TRUE(opened);
}

TEST(MainWindowChartsTest, TheModelSetsEverySpanAndLimit) {
    ChartsFixture f;
    f.charts.ApplyModelLimits(30, 5);
    EXPECT_EQ(f.charts.iPlotVoltage()->Model().ValueAxis(0).Range().Span, 30);
    EXPECT_EQ(f.charts.iPlotCurrent()->Model().ValueAxis(0).Range().Span, 5);
    EXPECT_EQ(f.voltageLarge->Chart().Model().ValueAxis(0).Range().Span, 30);
    EXPECT_EQ(f.voltageLarge->Cursors().LimitPosition(0), 22.5);
    EXPECT_EQ(f.voltageLarge->Cursors().LimitPosition(1), 7.5);
    EXPECT_EQ(f.currentLarge->Chart().Model().ValueAxis(0).Range().Span, 5);
    EXPECT_EQ(f.currentLarge->Cursors().LimitPosition(0), 3.75);
    EXPECT_EQ(f.sweep->Chart().Model().ValueAxis(0).Range().Span, 30);
    EXPECT_EQ(f.program->Chart().Model().ValueAxis(0).Range().Span, 30);
    EXPECT_EQ(f.program->Chart().Model().ValueAxis(1).Range().Span, 5);
}

TEST(MainWindowChartsTest, AutoScaleEntryFitsTheChart) {
    ChartsFixture f;
    QAction* autoScale = f.charts.pmMainVoltage()->findChild<QAction*>("pmVoltageAutoScale");
    ASSERT_NE(autoScale, nullptr);
    autoScale->trigger(); // no points: nothing changes
    EXPECT_EQ(f.charts.iPlotVoltage()->Model().ValueAxis(0).Range(), (AxisRange{0, 100}));
    ChartModel& model = f.charts.iPlotVoltage()->Model();
    model.AppendPoint(0, {1, 2});
    model.AppendPoint(0, {3, 6});
    autoScale->trigger();
    EXPECT_EQ(model.TimeAxis().Range(), (AxisRange{1, 2}));
    EXPECT_EQ(model.ValueAxis(0).Range(), (AxisRange{2, 4}));
}

struct LargeChartTest : ::testing::Test, test::WithTestApp {
    QWidget owner;
    TFormVoltageLargeChart* window = new TFormVoltageLargeChart(&owner);
    ChartModel& Model() { return window->Chart().Model(); }
    void Click(const char* button) { window->Button(button)->click(); }
};

TEST_F(LargeChartTest, FieldsShowTheChartAndChangeIt) {
    window->SetModelMaximum(30);
    window->show();
    EXPECT_EQ(window->Field("iAnalogOutputYSpan")->value(), 30);
    EXPECT_EQ(window->Field("iAnalogOutputLimit1")->value(), 22.5);
    EXPECT_EQ(window->Field("iAnalogOutputXSpan")->value(), 50);
    EXPECT_EQ(window->Field("iAnalogOutputBufSize")->value(), 500);
    EXPECT_EQ(window->Field("iAnalogOutputLimit1")->text(), "22.5");
    EXPECT_EQ(window->Field("iAnalogOutputYSpan")->text(), "30");

    window->Field("iAnalogOutputYSpan")->setValue(12.5);
    EXPECT_EQ(Model().ValueAxis(0).Range().Span, 12.5) << "shown without decimals, kept whole";
    window->Field("iAnalogOutputXMin")->setValue(-20);
    EXPECT_EQ(Model().TimeAxis().Range().Min, -20);
    window->Field("iAnalogOutputLimit2")->setValue(3);
    EXPECT_EQ(window->Cursors().LimitPosition(1), 3);

    // Ring size 0 keeps every point; a negative size is refused.
    window->Field("iAnalogOutputBufSize")->setValue(0);
    for (int i = 0; i < 600; ++i)
        window->AppendReading(1);
    EXPECT_EQ(Model().Points(0).Size(), 600u);
    window->Field("iAnalogOutputBufSize")->setValue(-5);
    EXPECT_EQ(Model().Points(0).RingSize(), 0u);
    EXPECT_EQ(window->Field("iAnalogOutputBufSize")->value(), 0);
    window->hide();
    window->show();
    EXPECT_EQ(window->Field("iAnalogOutputBufSize")->text(), "0");
}

TEST_F(LargeChartTest, ButtonsDispatchByTag) {
    window->show();
    Click("sbVerMarker");
    EXPECT_TRUE(window->Button("sbVerMarker")->isChecked());
    EXPECT_TRUE(window->Cursors().CursorShown(0));
    EXPECT_FALSE(window->Cursors().CursorShown(1));
    Click("sbVerMarker");
    EXPECT_FALSE(window->Button("sbVerMarker")->isChecked());
    EXPECT_FALSE(window->Cursors().CursorShown(0));

    Click("sbLimit");
    EXPECT_TRUE(window->Cursors().LimitsShown());

    Click("sbZoomOut");
    EXPECT_EQ(Model().TimeAxis().Range(), (AxisRange{12.5, 25}));
    EXPECT_EQ(window->Chart().axisInterval(QwtPlot::xBottom).width(), 25) << "the plot shows it";
    window->AppendReading(1);
    Click("sbTrack");
    EXPECT_TRUE(Model().Tracking());
    EXPECT_EQ(Model().TimeAxis().Range(), (AxisRange{0, 50}));

    Click("sbClear");
    EXPECT_TRUE(Model().Points(0).Empty());

    Click("sbZoomAxesMode");
    EXPECT_TRUE(window->Button("sbZoomAxesMode")->isChecked());
    EXPECT_FALSE(window->Button("sbScrollAxesMode")->isChecked());
    EXPECT_EQ(window->Toolbar().State().AxisMode, AxisDragMode::Zoom);
    // A click on the voltage chart does nothing to the axis mode.
    QTest::mouseClick(window->Chart().canvas(), Qt::LeftButton);
    EXPECT_EQ(window->Toolbar().State().AxisMode, AxisDragMode::Zoom);
}

TEST(CurrentLargeChartTest, AChartClickSetsScrollModeAndLeavesTheButtons) {
    test::TestApp();
    QWidget owner;
    auto* window = new TFormCurrentLargeChart(&owner);
    window->show();
    window->Button("sbZoomAxesMode")->click();
    QTest::mouseClick(window->Chart().canvas(), Qt::LeftButton);
    EXPECT_EQ(window->Toolbar().State().AxisMode, AxisDragMode::Scroll);
    EXPECT_TRUE(window->Button("sbZoomAxesMode")->isChecked());
}

TEST_F(LargeChartTest, ReadingsInsideTheWindowDrawOnlyTheirSegment) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->AppendReading(50);
    const std::size_t before = window->Chart().ReplotCount();
    for (int i = 0; i < 5; ++i)
        window->AppendReading(50);
    EXPECT_EQ(window->Chart().ReplotCount(), before);
    window->AppendReading(500); // above the top: the value axis widens
    EXPECT_EQ(window->Chart().ReplotCount(), before + 1);
}

TEST_F(LargeChartTest, DraggingALimitMovesItAndTheFieldFollowsOnTheNextShowing) {
    window->resize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    Click("sbLimit");
    window->Chart().replot();
    QWidget* canvas = window->Chart().canvas();
    const QwtScaleMap y = window->Chart().canvasMap(QwtPlot::yLeft);
    const int x = canvas->width() / 2;
    const QPoint from(x, int(y.transform(75)));
    const QPoint to(x, int(y.transform(40)));
    ASSERT_EQ(window->Cursors().LineAt(from), window->Cursors().LimitLine(0));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    // QTest::mouseMove only moves the cursor; a drag needs the button held.
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_NEAR(window->Cursors().LimitPosition(0), 40, 1.0);
    EXPECT_EQ(window->Field("iAnalogOutputLimit1")->value(), 75) << "not until shown again";
    window->hide();
    window->show();
    EXPECT_NEAR(window->Field("iAnalogOutputLimit1")->value(), 40, 1.0);
}

TEST(PreviewWindowsTest, SweepAndProgramPlans) {
    ChartsFixture f;
    SweepSettings sweep{0, 10, 2, 1};
    WhileModal(
        f.sweep, [&] { f.charts.sbChartOptionClick(sweep); },
        [&] {
            const ChartModel& model = f.sweep->Chart().Model();
            EXPECT_EQ(model.Points(0).Size(), 7u);
            EXPECT_EQ(model.TimeAxis().Range().Span, 30);
        });

    SweepSettings zeroStep{0, 2, 0, 1};
    WhileModal(
        f.sweep, [&] { f.charts.sbChartOptionClick(zeroStep); }, [] {});
    EXPECT_EQ(zeroStep.Step, 1) << "the sweep's own step becomes 1";

    std::vector<std::string> messages;
    const MessageBoxHandler previous = SetMessageHandler(
        [&](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
    SweepSettings tooFine{0, 100, 1e-9, 1};
    f.charts.sbChartOptionClick(tooFine); // refused before any window shows
    SetMessageHandler(previous);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("too many points"), std::string::npos);
    EXPECT_EQ(f.sweep->Chart().Model().Points(0).Size(), 4u) << "the last plan stays";

    TSettingsBlock settings;
    settings.SweepStop = 4;
    settings.SweepDelay = 1;
    WhileModal(
        f.sweep, [&] { f.charts.sbChartOptionClick(settings); }, [] {});
    EXPECT_EQ(settings.SweepStep, 1) << "the settings block's step";

    std::vector<TProgramStep> steps(2);
    steps[0] = {5, 1, 90, kStepUnitSec};
    steps[1] = {12, 2, 1.5, kStepUnitMin};
    WhileModal(
        f.program, [&] { f.charts.sbChartProgramClick(steps); },
        [&] {
            ChartModel& model = f.program->Chart().Model();
            EXPECT_EQ(model.Points(0).Newest().Time, 180);
            EXPECT_EQ(model.Points(1).Newest().Value, 2);
            f.program->Button("sbResume")->click();
            EXPECT_EQ(model.TimeAxis().Range(), (AxisRange{0, 180}));
            EXPECT_EQ(model.ValueAxis(0).Range(), (AxisRange{0, 12}));
            EXPECT_EQ(model.ValueAxis(1).Range(), (AxisRange{0, 100})) << "current axis kept";
        });
}

} // namespace
} // namespace ln

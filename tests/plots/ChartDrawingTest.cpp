// What the chart windows draw and how they answer the keyboard, read off the
// widgets themselves: pixels of the canvas, the axes' ticks and labels, the
// legend painted on a printer-like device.
#include "QtTestApp.h"
#include "plots/ChartCursors.h"
#include "plots/ChartPlot.h"
#include "plots/ChartWindowParts.h"
#include "plots/LabelDigits.h"
#include "plots/LargeChartWindow.h"
#include "plots/MainWindowCharts.h"
#include "plots/PreviewWindows.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>

#include <gtest/gtest.h>

#include <cmath>

namespace ln {
namespace {

void ShowAndWait(QWidget* window) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

// The value a channel's trace is drawn at, at time t: the canvas is rendered and
// the column of t searched for the curve's colour. NaN when nothing is drawn there.
double DrawnValueAt(ChartPlot& chart, std::size_t channel, double t) {
    chart.replot();
    const QImage canvas = chart.canvas()->grab().toImage();
    const QColor ink = chart.Curve(channel)->pen().color();
    const QwtScaleMap x = chart.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y = chart.canvasMap(chart.Curve(channel)->yAxis());
    const int column = int(std::lround(x.transform(t)));
    double sum = 0;
    int rows = 0;
    for (int row = 0; row < canvas.height(); ++row) {
        if (canvas.pixelColor(column, row) == ink) {
            sum += row;
            ++rows;
        }
    }
    return rows == 0 ? std::nan("") : y.invTransform(sum / rows);
}

struct PreviewDrawingTest : ::testing::Test, test::WithTestApp {
    QWidget owner;
};

TEST_F(PreviewDrawingTest, EachStepIsDrawnFromItsOwnTimeToTheNext) {
    auto* sweep = new TFormScanVoltage(&owner);
    SweepSettings plan{0, 10, 2, 1};
    sweep->LoadSweepPreview(plan);
    ShowAndWait(sweep);
    ChartModel& model = sweep->Chart().Model();
    model.TimeAxis().SetRange({-1, 8});
    model.ValueAxis(0).SetRange({-1, 12});
    sweep->Chart().Refresh();

    auto* program = new TFormProgramChart(&owner);
    program->LoadProgramPreview({{5, 1, 90, 0}, {10, 2, 1.5, 1}, {3, 0.5, 30, 0}});
    ShowAndWait(program);
    ChartModel& steps = program->Chart().Model();
    steps.TimeAxis().SetRange({-10, 230});
    steps.ValueAxis(0).SetRange({-1, 12});
    steps.ValueAxis(1).SetRange({-0.2, 2.5});
    program->Chart().Refresh();

    struct Case {
        ChartPlot* chart;
        std::size_t channel;
        double time;
        double value;
    };
    const Case cases[] = {
        {&sweep->Chart(), 0, 0.5, 0},   {&sweep->Chart(), 0, 1.5, 2},
        {&sweep->Chart(), 0, 4.5, 8},   {&sweep->Chart(), 0, 5.5, 10},
        {&program->Chart(), 0, 45, 5},  {&program->Chart(), 0, 135, 10},
        {&program->Chart(), 0, 195, 3}, {&program->Chart(), 1, 45, 1},
        {&program->Chart(), 1, 135, 2}, {&program->Chart(), 1, 195, 0.5},
    };
    for (const Case& c : cases) {
        const AxisRange range = c.chart->Model().ValueAxis(c.channel).Range();
        // Two pixels of the value axis.
        const double tolerance = 2 * range.Span / c.chart->canvas()->height();
        EXPECT_NEAR(DrawnValueAt(*c.chart, c.channel, c.time), c.value, tolerance)
            << c.chart->parentWidget()->objectName().toStdString() << " channel " << c.channel
            << " at " << c.time << " s";
    }
}

// Pixels where two pictures differ, and the first of them.
struct PictureDifference {
    int Pixels = 0;
    QPoint First;
};

PictureDifference Compare(const QImage& a, const QImage& b) {
    PictureDifference d;
    if (a.size() != b.size())
        return {a.width() * a.height(), QPoint()};
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && d.Pixels++ == 0)
                d.First = QPoint(x, y);
    return d;
}

// Readings that scroll a chart draw it piece by piece: the picture moved by whole
// pixels, the strips that came uncovered, the newest and the dropped segment.
// Every so often the piecework is set beside a replot of the same points.
TEST(ChartScrollingTest, AScrolledPictureIsWhatAReplotDraws) {
    test::TestApp();
    struct Case {
        const char* what;
        std::size_t ring;
        double span;
        QSize size;
        double value; // where the trace runs; 40 widens the 0..30 axis once
    };
    const Case cases[] = {
        // The ring ends inside the window: its left end moves with every reading.
        {"strip chart", 100, 30, {470, 135}, 12},
        // The trace runs off the left edge.
        {"large chart", 300, 20, {700, 420}, 12},
        {"value axis widening on the way", 300, 20, {700, 420}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChartSetup setup;
        setup.Channels = {{"A", c.ring, 0}};
        setup.TimeAxis = {0, c.span};
        setup.ValueAxes = {{0, 30}};
        ChartPlot chart(setup, ChartLook{});
        chart.resize(c.size);
        ShowAndWait(&chart);
        QWidget* canvas = chart.canvas();
        double t = 0;
        for (int i = 0; i < 400; ++i) {
            // Readings about 0.2 s apart give a fraction of a pixel; a late one jumps.
            // They wander as a clock's do: times on a round grid would put points
            // exactly halfway between two pixels, where either pixel is right and
            // the last bit of the arithmetic picks one.
            t += (i % 53 == 52 ? 1.3 : 0.2) + 0.003 * std::sin(i * 1.7);
            const double value = (i == 250 ? c.value : 12) + 6 * std::sin(t / 2) + (i / 35 % 2) * 4;
            chart.AppendPoint(0, {t, value});
            QCoreApplication::processEvents(); // the paint between two readings
            if (i % 41 != 40)
                continue;
            const QImage pieces = canvas->grab().toImage();
            chart.replot();
            const QImage whole = canvas->grab().toImage();
            const PictureDifference d = Compare(pieces, whole);
            EXPECT_EQ(d.Pixels, 0)
                << "after " << i + 1 << " readings, first at " << d.First.x() << "," << d.First.y();
        }
        EXPECT_GT(chart.ScrollCount(), 200u) << "the readings scrolled the picture";
        EXPECT_LT(chart.ReplotCount(), 40u);
    }
}

TEST(ChartWindowKeysTest, EnterInAFieldAppliesItAndLeavesTheWindowOpen) {
    test::TestApp();
    QWidget owner;
    for (TFormLargeChart* window : std::initializer_list<TFormLargeChart*>{
             new TFormVoltageLargeChart(&owner), new TFormCurrentLargeChart(&owner)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        ShowAndWait(window);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            NumberField* field = window->Field("iAnalogOutputYSpan");
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, key == Qt::Key_Return ? "40" : "45");
            QTest::keyClick(field, key);
            EXPECT_TRUE(window->isVisible()) << "key " << key;
            EXPECT_EQ(window->Chart().Model().ValueAxis(0).Range().Span,
                      key == Qt::Key_Return ? 40 : 45);
        }
    }
}

// Every label of an axis with its number of decimals.
int Decimals(const QString& label) {
    const int point = label.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(label.size()) - point - 1;
}

struct AxisLook {
    int Labels = 0;
    std::vector<QString> Texts;
};

AxisLook LabelsOf(const ChartPlot& chart, int axis) {
    AxisLook look;
    const QwtInterval shown = chart.axisInterval(axis);
    for (double tick : chart.axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick)) {
        if (!shown.contains(tick))
            continue;
        ++look.Labels;
        look.Texts.push_back(chart.axisScaleDraw(axis)->label(tick).text());
    }
    return look;
}

TEST(ChartAxesTest, EveryAxisHasFourToEightLabelsWithOneNumberOfDecimalsAndItsUnit) {
    test::TestApp();
    QWidget window;
    MainWindowCharts charts(&window, &window);
    auto* large = new TFormVoltageLargeChart(&window);
    auto* current = new TFormCurrentLargeChart(&window);
    auto* program = new TFormProgramChart(&window);
    charts.ApplyModelLimits(30, 5);
    // The strip charts at the size the front panel gives them.
    charts.iPlotVoltage()->setGeometry(0, 0, 470, 135);
    charts.iPlotCurrent()->setGeometry(0, 140, 470, 135);
    window.resize(480, 280);
    ShowAndWait(&window);
    ShowAndWait(large);
    ShowAndWait(current);
    ShowAndWait(program);

    struct Case {
        const char* what;
        ChartPlot* chart;
        int axis;
        const char* unit;
        int fewest; // a strip chart's data area is about four label heights high
    };
    const Case cases[] = {
        {"strip voltage, time", charts.iPlotVoltage(), QwtPlot::xBottom, "s", 4},
        {"strip voltage, value", charts.iPlotVoltage(), QwtPlot::yLeft, "V", 3},
        {"strip current, value", charts.iPlotCurrent(), QwtPlot::yLeft, "A", 3},
        {"large voltage, time", &large->Chart(), QwtPlot::xBottom, "s", 4},
        {"large voltage, value", &large->Chart(), QwtPlot::yLeft, "V", 4},
        {"large current, value", &current->Chart(), QwtPlot::yLeft, "A", 4},
        {"program, time", &program->Chart(), QwtPlot::xBottom, "s", 4},
        {"program, voltage", &program->Chart(), QwtPlot::yLeft, "V", 4},
        {"program, current", &program->Chart(), QwtPlot::yRight, "A", 4},
    };
    const auto check = [](const Case& c) {
        SCOPED_TRACE(c.what);
        const AxisLook look = LabelsOf(*c.chart, c.axis);
        EXPECT_GE(look.Labels, c.fewest);
        EXPECT_LE(look.Labels, 8);
        for (const QString& text : look.Texts)
            EXPECT_EQ(Decimals(text), Decimals(look.Texts.front()))
                << text.toStdString() << " beside " << look.Texts.front().toStdString();
        EXPECT_EQ(c.chart->axisTitle(c.axis).text(), c.unit);
    };
    for (const Case& c : cases)
        check(c);

    // The same after the readings of a minute and an auto scale of the strip charts.
    for (int i = 0; i < 300; ++i) {
        const double t = i * 0.2;
        charts.iPlotVoltage()->AppendPoint(0, {t, 12 + 0.8 * std::sin(t / 5)});
        charts.iPlotCurrent()->AppendPoint(0, {t, 1.2 + 0.9 * std::sin(t / 7)});
    }
    charts.pmVoltageAutoScaleClick(0);
    charts.pmCurrentAutoScaleClick(0);
    for (const Case& c : cases)
        if (c.chart == charts.iPlotVoltage() || c.chart == charts.iPlotCurrent())
            check(c);
}

TEST(AxisLabelTextTest, TheLargestLabelKeepsItsDigitsAndTheOthersFollowIt) {
    struct Case {
        double largest;
        int digits;
        std::vector<double> values;
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {30, 3, {0, 5, 10, 30}, {"0.0", "5.0", "10.0", "30.0"}},
        {1.2, 3, {0, 0.4, 1.2}, {"0.00", "0.40", "1.20"}},
        {0.05, 2, {0.01, 0.05}, {"0.010", "0.050"}},
        {250, 3, {50, 250}, {"50", "250"}},
        {50, 0, {10, 50}, {"10", "50"}},
        {-20, 3, {-20, -1e-17}, {"-20.0", "0.0"}},
    };
    for (const Case& c : cases)
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(AxisLabelText(c.values[i], AxisLabelDecimals(c.largest, c.digits)),
                      c.texts[i])
                << c.largest << ", " << c.digits << " digits";
}

TEST(ChartCursorLabelsTest, ALabelNearAnEdgeTurnsInwards) {
    test::TestApp();
    QWidget owner;
    auto* window = new TFormVoltageLargeChart(&owner);
    window->resize(900, 650);
    ShowAndWait(window);
    window->Button("sbHorMarker")->click(); // the vertical pair
    window->Button("sbVerMarker")->click(); // the horizontal pair
    ChartCursors& cursors = window->Cursors();
    const AxisRange time = window->Chart().Model().TimeAxis().Range();
    const AxisRange value = window->Chart().Model().ValueAxis(0).Range();
    QwtPlotMarker* left = cursors.CursorLine(1, 0);
    QwtPlotMarker* right = cursors.CursorLine(1, 1);
    QwtPlotMarker* low = cursors.CursorLine(0, 0);
    QwtPlotMarker* high = cursors.CursorLine(0, 1);
    left->setXValue(time.Min + 0.02 * time.Span);
    right->setXValue(time.Max() - 0.02 * time.Span);
    low->setYValue(value.Min + 0.02 * value.Span);
    high->setYValue(value.Max() - 0.02 * value.Span);
    cursors.UpdateReadings();
    EXPECT_TRUE(left->labelAlignment() & Qt::AlignRight);
    EXPECT_TRUE(right->labelAlignment() & Qt::AlignLeft);
    EXPECT_TRUE(low->labelAlignment() & Qt::AlignTop);
    EXPECT_TRUE(high->labelAlignment() & Qt::AlignBottom);
    // The readings carry their units.
    EXPECT_TRUE(right->label().text().endsWith(" s")) << right->label().text().toStdString();
    EXPECT_TRUE(high->label().text().endsWith(" V")) << high->label().text().toStdString();
}

} // namespace
} // namespace ln

// Offscreen: the cost of one appended reading, painting included, on a full
// 300-point strip chart and on a full 500-point large chart, both in the steady
// state where every reading scrolls the time axis, and with the axes standing
// (only the new segment drawn); then one full replot of an unbounded chart
// holding 100,000 points.
// Usage: chart_append_bench [readings, default 3000]
#include "plots/ChartPlot.h"
#include "plots/LargeChartWindow.h"
#include "plots/MainWindowCharts.h"

#include <QApplication>
#include <qwt_plot_canvas.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Readings at 5 Hz with some ripple, appended and painted one by one.
double MsPerReading(ln::ChartPlot& chart, int readings, double t0, double step) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < readings; ++i) {
        chart.AppendPoint(0, {t0 + i * step, 5 + std::sin(i * 0.1)});
        QCoreApplication::processEvents();
    }
    return Ms(Clock::now() - start) / readings;
}

void Fill(ln::ChartPlot& chart, int points, double step) {
    for (int i = 0; i < points; ++i)
        chart.Model().AppendPoint(0, {i * step, 5 + std::sin(i * 0.1)});
    chart.Refresh();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int readings = argc > 1 ? std::atoi(argv[1]) : 3000;

    QWidget window;
    window.resize(800, 544);
    ln::MainWindowCharts charts(&window, &window);
    ln::ChartPlot& strip = *charts.iPlotVoltage();
    strip.setGeometry(0, 0, 480, 200);
    window.show();
    Fill(strip, 300, 0.2);
    const double stripScrolling = MsPerReading(strip, readings, 60, 0.2);
    // Standing axes: readings inside the window, the ring not yet full.
    ln::MainWindowCharts standing(&window, &window);
    standing.iPlotCurrent()->setGeometry(0, 200, 480, 200);
    standing.iPlotCurrent()->show();
    const double stripStanding = MsPerReading(*standing.iPlotCurrent(), 250, 0, 0.2);

    ln::TFormVoltageLargeChart large(nullptr);
    large.resize(900, 640);
    large.show();
    Fill(large.Chart(), 500, 0.2);
    const double largeScrolling = MsPerReading(large.Chart(), readings, 100, 0.2);

    ln::TFormCurrentLargeChart unbounded(nullptr);
    unbounded.resize(900, 640);
    unbounded.show();
    unbounded.Chart().Model().Points(0).SetRingSize(0);
    unbounded.Chart().Model().TimeAxis().SetSpan(100000 * 0.2);
    Fill(unbounded.Chart(), 100000, 0.2);
    constexpr int kReplots = 20;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kReplots; ++i) {
        unbounded.Chart().replot();
        unbounded.Chart().canvas()->repaint();
    }
    const double replotMs = Ms(Clock::now() - start) / kReplots;

    std::printf("chart costs (offscreen, %d readings each)\n", readings);
    std::printf("  strip chart, 300 points, scrolling   %.3f ms per reading  (goal < 1 ms)\n",
                stripScrolling);
    std::printf("  strip chart, axes standing          %.3f ms per reading\n", stripStanding);
    std::printf("  large chart, 500 points, scrolling   %.3f ms per reading  (goal < 1 ms)\n",
                largeScrolling);
    std::printf("  replot of 100,000 points             %.2f ms  (goal < 50 ms)\n", replotMs);
    return 0;
}

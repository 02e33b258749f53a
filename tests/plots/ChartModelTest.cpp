#include "plots/ChartModel.h"
#include "plots/ChartToolbar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ln {
namespace {

using std::chrono::milliseconds;

ChartTime Origin() {
    return ChartTime(std::chrono::hours(1));
}

// The main window's strip chart: 300-point ring, 100 s window, value span 10.
ChartModel StripChart() {
    return ChartModel({{{"A", 300, 0}}, AxisRange{0, 100}, {AxisRange{0, 10}}}, Origin());
}

// A large chart: 500-point ring, 50 s window.
ChartModel LargeChart() {
    return ChartModel({{{"Voltage", 500, 0}}, AxisRange{0, 50}, {AxisRange{0, 10}}}, Origin());
}

TEST(ChartModelTest, FivePerSecondFillsSixtySecondsThenTheWindowsLeftIsEmpty) {
    ChartModel chart = StripChart();
    int replots = 0;
    for (int i = 0; i < 350; ++i) {
        const AppendEffect effect = chart.AppendReading(0, 5.0, Origin() + milliseconds(200 * i));
        replots += effect.NeedsReplot() ? 1 : 0;
    }
    const PointStore& points = chart.Points(0);
    EXPECT_EQ(points.Size(), 300u);
    EXPECT_NEAR(points.Oldest().Time, 10.0, 1e-9);
    EXPECT_NEAR(points.Newest().Time, 69.8, 1e-9);
    // Still inside the first window: the axis stands, its first 10 s hold nothing.
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{0, 100}));
    // Every drop from t = 60 s on took a visible piece of the trace away.
    EXPECT_EQ(replots, 50);
}

TEST(ChartModelTest, TimeAxisScrollsSmoothly) {
    struct Case {
        const char* what;
        std::vector<double> times;
        AxisRange expected;
        bool scrolled; // the last point scrolled the window on to itself
    };
    const Case cases[] = {
        {"inside the window nothing moves", {0, 10, 49}, {0, 50}, false},
        {"past the right edge becomes the right edge", {0, 10, 70}, {20, 50}, true},
        {"before the left edge becomes the left edge", {0, 70, 5}, {5, 50}, false},
        {"a first point outside moves the left edge to itself", {500}, {500, 50}, false},
        {"a first point inside moves nothing", {30}, {0, 50}, false},
        {"a first point left of the window moves it left", {-8}, {-8, 50}, false},
    };
    for (const Case& c : cases) {
        ChartModel chart = LargeChart();
        AppendEffect last;
        for (double t : c.times)
            last = chart.AppendPoint(0, {t, 1});
        EXPECT_EQ(chart.TimeAxis().Range(), c.expected) << c.what;
        EXPECT_EQ(last.TimeScrolled, c.scrolled) << c.what;
        EXPECT_FALSE(last.ValueMoved) << c.what;
    }
}

TEST(ChartModelTest, AVisibleDropNamesThePointThatLeft) {
    ChartModel chart = StripChart(); // 300 points, 100 s
    for (int i = 0; i < 300; ++i)
        EXPECT_FALSE(chart.AppendPoint(0, {i * 0.2, double(i)}).VisibleDrop);
    const AppendEffect effect = chart.AppendPoint(0, {60, 7});
    EXPECT_TRUE(effect.VisibleDrop);
    EXPECT_EQ(effect.Dropped.Time, 0);
    EXPECT_EQ(effect.Dropped.Value, 0);
    EXPECT_FALSE(effect.AxesMoved);
}

TEST(ChartModelTest, ValueAxisWidensUpAndMovesDown) {
    ChartModel chart = StripChart();
    chart.AppendPoint(0, {0, 12});
    EXPECT_EQ(chart.ValueAxis(0).Range(), (AxisRange{0, 12})) << "top raised, minimum kept";
    chart.AppendPoint(0, {1, -3});
    EXPECT_EQ(chart.ValueAxis(0).Range(), (AxisRange{-3, 12})) << "minimum lowered, span kept";
    EXPECT_FALSE(chart.AppendPoint(0, {2, 4}).AxesMoved);
}

TEST(ChartModelTest, AutoScale) {
    struct Case {
        const char* what;
        std::vector<ChartPoint> points;
        AxisRange time;
        AxisRange value;
    };
    const AxisRange t0{0, 100};
    const AxisRange v0{0, 10};
    const Case cases[] = {
        {"no points: nothing changes", {}, t0, v0},
        {"one point: both axes keep their ranges", {{5, 3}}, t0, v0},
        {"equal values: time fits, values keep their range", {{2, 4}, {6, 4}}, {2, 4}, v0},
        {"fits the buffered points", {{2, 4}, {6, 1}, {9, 7.5}}, {2, 7}, {1, 6.5}},
        {"equal times: only points in the standing window count",
         {{150, 20}, {150, 30}},
         {50, 100},
         {20, 10}},
    };
    for (const Case& c : cases) {
        ChartModel chart = StripChart();
        for (const ChartPoint& p : c.points)
            chart.AppendPoint(0, p);
        // Start the fit from the initial ranges, not from where tracking took them.
        chart.TimeAxis().SetRange(c.time == AxisRange{50, 100} ? c.time : t0);
        chart.ValueAxis(0).SetRange(v0);
        chart.AutoScale();
        EXPECT_EQ(chart.TimeAxis().Range(), c.time) << c.what;
        EXPECT_EQ(chart.ValueAxis(0).Range(), c.value) << c.what;
        EXPECT_TRUE(chart.Tracking()) << c.what;
    }
}

TEST(ChartModelTest, ZoomButtonsPauseTrackingUntilResume) {
    ChartModel chart = LargeChart();
    ChartToolbar toolbar(chart, kTagResumeTracking);
    chart.AppendPoint(0, {0, 2});

    toolbar.sbScrollAxesModeClick(kTagZoomOut);
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{12.5, 25})) << "zoom out halves the ranges";
    EXPECT_EQ(chart.ValueAxis(0).Range(), (AxisRange{2.5, 5}));
    toolbar.sbScrollAxesModeClick(kTagZoomIn);
    toolbar.sbScrollAxesModeClick(kTagZoomIn);
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{-25, 100})) << "zoom in doubles them";
    EXPECT_FALSE(chart.Tracking());

    // Paused: new points move nothing.
    EXPECT_FALSE(chart.AppendPoint(0, {400, 99}).AxesMoved);
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{-25, 100}));

    toolbar.sbScrollAxesModeClick(kTagResumeTracking);
    EXPECT_TRUE(chart.Tracking());
    // Back to the ranges from before the first zoom, then following again.
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{0, 50}));
    EXPECT_EQ(chart.ValueAxis(0).Range(), (AxisRange{0, 10}));
    EXPECT_TRUE(chart.AppendPoint(0, {401, 20}).AxesMoved);
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{351, 50}));
}

TEST(ChartModelTest, ClearKeepsTheTimeOrigin) {
    ChartModel chart = LargeChart();
    chart.AppendReading(0, 1, Origin() + std::chrono::seconds(10));
    chart.ClearAll();
    chart.AppendReading(0, 1, Origin() + std::chrono::seconds(80));
    ASSERT_EQ(chart.Points(0).Size(), 1u);
    EXPECT_DOUBLE_EQ(chart.Points(0).Oldest().Time, 80.0);
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{80, 50}));
}

TEST(ChartModelTest, CopyingTwiceGivesTheSamePointsNotADoubledCopy) {
    ChartModel strip = StripChart();
    for (int i = 0; i < 400; ++i)
        strip.AppendPoint(0, {i * 0.2, double(i % 7)});
    ChartModel large = LargeChart();
    large.CopyPoints(0, strip.Points(0));
    large.CopyPoints(0, strip.Points(0));
    EXPECT_EQ(large.Points(0).Size(), 300u);
    EXPECT_EQ(large.Points(0).Oldest().Time, strip.Points(0).Oldest().Time);
    EXPECT_EQ(large.Points(0).Newest().Time, strip.Points(0).Newest().Time);
    // The copy was followed like live readings: the newest point is the right edge.
    EXPECT_NEAR(large.TimeAxis().Range().Max(), strip.Points(0).Newest().Time, 1e-9);
}

TEST(ChartModelTest, AxesHoldTheirBounds) {
    ChartAxis axis(AxisTracking::MinMax, {0, 10});
    axis.SetSpan(0);
    EXPECT_EQ(axis.Range().Span, ChartAxis::kSmallestSpan);
    axis.SetSpan(-5);
    EXPECT_EQ(axis.Range().Span, ChartAxis::kSmallestSpan);
    axis.SetSpan(1e308);
    EXPECT_EQ(axis.Range().Span, ChartAxis::kLargestSpan);
    axis.SetMin(-1e308);
    EXPECT_EQ(axis.Range().Min, -ChartAxis::kLargestMin);
    axis.SetMin(std::nan(""));
    EXPECT_EQ(axis.Range().Min, -ChartAxis::kLargestMin);
}

TEST(ChartToolbarTest, TogglesShowAndHideAndOtherTagsDoNothing) {
    ChartModel chart = LargeChart();
    ChartToolbar toolbar(chart, kTagResumeTracking);
    toolbar.sbScrollAxesModeClick(kTagMarker1, true);
    EXPECT_TRUE(toolbar.State().MarkerShown[0]);
    EXPECT_FALSE(toolbar.State().MarkerShown[1]);
    toolbar.sbScrollAxesModeClick(kTagMarker1, false);
    EXPECT_FALSE(toolbar.State().MarkerShown[0]);
    toolbar.sbScrollAxesModeClick(kTagLimits, true);
    EXPECT_TRUE(toolbar.State().LimitsShown);
    toolbar.sbScrollAxesModeClick(kTagZoomAxes);
    EXPECT_EQ(toolbar.State().AxisMode, AxisDragMode::Zoom);
    EXPECT_EQ(toolbar.sbScrollAxesModeClick(kTagPrint), ChartCommand::Print);
    EXPECT_EQ(toolbar.sbScrollAxesModeClick(kTagSave), ChartCommand::Save);

    chart.AppendPoint(0, {1, 1});
    toolbar.sbScrollAxesModeClick(kTagClear);
    EXPECT_TRUE(chart.Points(0).Empty());

    // A preview window's toolbar stops at tag 9.
    ChartModel preview = LargeChart();
    ChartToolbar previewBar(preview, kTagMarker1);
    previewBar.sbScrollAxesModeClick(kTagZoomOut);
    previewBar.sbScrollAxesModeClick(kTagLimits, true);
    previewBar.sbScrollAxesModeClick(kTagResumeTracking);
    EXPECT_FALSE(previewBar.State().LimitsShown);
    EXPECT_FALSE(preview.Tracking()) << "tag 13 is not a preview's";
    for (int tag : {-1, 14, 99})
        EXPECT_EQ(toolbar.sbScrollAxesModeClick(tag, true), ChartCommand::None);
}

TEST(ChartModelTest, AutoScaleOfTheProgramChartLeavesTheCurrentAxis) {
    ChartModel chart({{{"Voltage", 0, 0}, {"Current", 0, 1}},
                      AxisRange{0, 20},
                      {AxisRange{0, 100}, AxisRange{0, 100}}},
                     Origin());
    chart.AppendPoint(0, {0, 1});
    chart.AppendPoint(0, {10, 5});
    chart.AppendPoint(1, {0, 0.5});
    chart.AppendPoint(1, {10, 0.25});
    chart.AutoScale(0);
    EXPECT_EQ(chart.TimeAxis().Range(), (AxisRange{0, 10}));
    EXPECT_EQ(chart.ValueAxis(0).Range(), (AxisRange{1, 4}));
    EXPECT_EQ(chart.ValueAxis(1).Range(), (AxisRange{0, 100}));
}

} // namespace
} // namespace ln

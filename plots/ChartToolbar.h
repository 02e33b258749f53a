// The chart windows' row of buttons without the buttons: one dispatch by the
// clicked control's tag, as every button of a chart window shares one handler.
// What needs the window (printing, saving, the zoom rectangle's mouse tool) comes
// back as a command; the rest changes the chart or the tool state here.
#pragma once

#include "plots/ChartModel.h"

#include <array>

namespace ln {

enum ChartToolTag {
    kTagScrollAxes = 0,
    kTagZoomAxes = 1,
    kTagZoomOut = 2, // halves the visible ranges
    kTagZoomIn = 3,  // doubles them
    kTagZoomRectangle = 4,
    kTagAutoScale = 5,
    kTagClear = 6,
    kTagPrint = 7,
    kTagSave = 8,
    kTagMarker1 = 9,
    kTagMarker2 = 10,
    kTagMarker3 = 11,
    kTagLimits = 12,
    kTagResumeTracking = 13,
};

enum class AxisDragMode { Scroll, Zoom };

struct ChartToolState {
    AxisDragMode AxisMode = AxisDragMode::Scroll;
    bool ZoomRectangle = false;
    std::array<bool, 3> MarkerShown{}; // vertical pair, horizontal pair, cross
    bool LimitsShown = false;
};

enum class ChartCommand { None, Print, Save };

class ChartToolbar {
public:
    // Tags above highestTag do nothing (the preview windows stop at 9).
    ChartToolbar(ChartModel& chart, int highestTag) : chart_(chart), highestTag_(highestTag) {}

    // pressedIn: for a toggle, whether the click presses it in (its state after
    // the click); ignored for the other buttons.
    ChartCommand sbScrollAxesModeClick(int tag, bool pressedIn = false);

    const ChartToolState& State() const { return state_; }

private:
    ChartModel& chart_;
    int highestTag_;
    ChartToolState state_;
};

// The factor of the zoom buttons.
constexpr double kChartZoomFactor = 2.0;

} // namespace ln

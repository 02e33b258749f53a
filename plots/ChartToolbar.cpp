#include "plots/ChartToolbar.h"

namespace ln {

ChartCommand ChartToolbar::sbScrollAxesModeClick(int tag, bool pressedIn) {
    if (tag < 0 || tag > highestTag_)
        return ChartCommand::None;
    switch (tag) {
    case kTagScrollAxes:
        state_.AxisMode = AxisDragMode::Scroll;
        break;
    case kTagZoomAxes:
        state_.AxisMode = AxisDragMode::Zoom;
        break;
    case kTagZoomOut:
        chart_.ZoomAll(1.0 / kChartZoomFactor);
        break;
    case kTagZoomIn:
        chart_.ZoomAll(kChartZoomFactor);
        break;
    case kTagZoomRectangle:
        state_.ZoomRectangle = pressedIn;
        break;
    case kTagAutoScale:
        chart_.AutoScale(0);
        break;
    case kTagClear:
        chart_.ClearAll();
        break;
    case kTagPrint:
        return ChartCommand::Print;
    case kTagSave:
        return ChartCommand::Save;
    case kTagMarker1:
    case kTagMarker2:
    case kTagMarker3:
        state_.MarkerShown[std::size_t(tag - kTagMarker1)] = pressedIn;
        break;
    case kTagLimits:
        state_.LimitsShown = pressedIn;
        break;
    case kTagResumeTracking:
        chart_.ResumeTracking();
        break;
    default:
        break;
    }
    return ChartCommand::None;
}

} // namespace ln

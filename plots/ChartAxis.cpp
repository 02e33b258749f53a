#include "plots/ChartAxis.h"

#include <algorithm>
#include <cmath>

namespace ln {

namespace {

double ClampMin(double min) {
    return std::clamp(min, -ChartAxis::kLargestMin, ChartAxis::kLargestMin);
}

double ClampSpan(double span) {
    return std::clamp(span, ChartAxis::kSmallestSpan, ChartAxis::kLargestSpan);
}

} // namespace

ChartAxis::ChartAxis(AxisTracking tracking, AxisRange range) : kind_(tracking) {
    SetRange(range);
    stored_ = range_;
}

void ChartAxis::SetMin(double min) {
    if (!std::isnan(min))
        range_.Min = ClampMin(min);
}

void ChartAxis::SetSpan(double span) {
    // NaN and non-positive spans (a sweep with no steps asks for 0) end at the
    // smallest span the chart holds.
    range_.Span = std::isnan(span) ? kSmallestSpan : ClampSpan(span);
}

void ChartAxis::SetRange(AxisRange range) {
    SetMin(range.Min);
    SetSpan(range.Span);
}

bool ChartAxis::Follow(double coordinate, bool first) {
    if (!tracking_ || !std::isfinite(coordinate))
        return false;
    const AxisRange before = range_;
    if (kind_ == AxisTracking::SmoothScroll) {
        if (first) {
            if (coordinate < range_.Min || coordinate > range_.Max())
                SetMin(coordinate);
        } else if (coordinate > range_.Max()) {
            SetMin(coordinate - range_.Span);
        } else if (coordinate < range_.Min) {
            SetMin(coordinate);
        }
    } else {
        if (coordinate > range_.Max())
            SetSpan(coordinate - range_.Min);
        else if (coordinate < range_.Min)
            SetMin(coordinate);
    }
    return range_ != before;
}

void ChartAxis::PauseTracking() {
    if (tracking_)
        stored_ = range_;
    tracking_ = false;
}

void ChartAxis::ResumeTracking() {
    if (tracking_)
        return;
    tracking_ = true;
    range_ = stored_;
}

void ChartAxis::ZoomAroundCentre(double factor) {
    PauseTracking();
    const double centre = range_.Min + range_.Span / 2;
    SetSpan(range_.Span * factor);
    SetMin(centre - range_.Span / 2);
}

} // namespace ln

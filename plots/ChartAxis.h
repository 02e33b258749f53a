// One axis of a chart: its visible range and how it follows new points. The time
// axis scrolls smoothly (a point past the right edge becomes the right edge, one
// before the left edge the left edge); a value axis widens to take a value above
// its top or moves down, span kept, to take one below its bottom. Zooming pauses
// that following and remembers the range, so that resuming can bring it back.
#pragma once

namespace ln {

struct AxisRange {
    double Min = 0;
    double Span = 100;
    double Max() const { return Min + Span; }
    bool operator==(const AxisRange& o) const { return Min == o.Min && Span == o.Span; }
    bool operator!=(const AxisRange& o) const { return !(*this == o); }
};

enum class AxisTracking {
    SmoothScroll, // the time axis
    MinMax,       // value axes
};

class ChartAxis {
public:
    // The chart keeps spans and minimums inside these bounds whatever is typed.
    static constexpr double kSmallestSpan = 1e-300;
    static constexpr double kLargestSpan = 1e300;
    static constexpr double kLargestMin = 1e300;

    ChartAxis(AxisTracking tracking, AxisRange range);

    const AxisRange& Range() const { return range_; }
    void SetMin(double min);
    void SetSpan(double span);
    void SetRange(AxisRange range);

    // Follows one new point unless following is paused; true when the range moved.
    // first: the channel had no points yet; such a point moves the time axis's
    // left edge to itself when it lies outside the range, and otherwise nothing.
    bool Follow(double coordinate, bool first);

    bool Tracking() const { return tracking_; }
    // Stops following; the first pause since the last resume stores the range.
    void PauseTracking();
    // Follows again from the range stored at the pause (nothing when not paused).
    void ResumeTracking();
    // Pauses, then scales the span by factor around the present centre.
    void ZoomAroundCentre(double factor);

private:
    AxisTracking kind_;
    AxisRange range_;
    AxisRange stored_;
    bool tracking_ = true;
};

} // namespace ln

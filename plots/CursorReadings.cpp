#include "plots/CursorReadings.h"

#include <cmath>
#include <cstdio>

namespace ln {

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

std::optional<ChartPoint> NearestPoint(const PointStore& points, double t) {
    if (points.Empty())
        return std::nullopt;
    std::size_t low = 0;
    std::size_t high = points.Size(); // first point with Time >= t lies in [low, high]
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (points[mid].Time < t)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == points.Size())
        return points.Newest();
    if (low == 0)
        return points[0];
    const ChartPoint& before = points[low - 1];
    const ChartPoint& after = points[low];
    return (t - before.Time) <= (after.Time - t) ? before : after;
}

std::string DifferenceText(const char* symbol, double a, double b) {
    return std::string(symbol) + " = " + Number(std::fabs(b - a));
}

std::string PointText(const std::optional<ChartPoint>& point) {
    if (!point)
        return "Empty";
    return "t = " + Number(point->Time) + " s, " + Number(point->Value);
}

} // namespace ln

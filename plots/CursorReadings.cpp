#include "plots/CursorReadings.h"

#include <cmath>
#include <cstdio>

namespace ln {

namespace {

// Three significant digits, as the axis labels the lines are read against.
std::string Quantity(double value, const std::string& unit) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return unit.empty() ? std::string(text) : text + (" " + unit);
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

std::string DifferenceText(const char* symbol, double a, double b, const std::string& unit) {
    return std::string(symbol) + " = " + Quantity(std::fabs(b - a), unit);
}

std::string PointText(const std::optional<ChartPoint>& point, const std::string& timeUnit,
                      const std::string& valueUnit) {
    if (!point)
        return "Empty";
    return "t = " + Quantity(point->Time, timeUnit) + ", " + Quantity(point->Value, valueUnit);
}

} // namespace ln

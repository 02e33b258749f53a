// What the data cursors read off a channel, apart from the lines that show it.
#pragma once

#include "plots/PointStore.h"

#include <optional>
#include <string>

namespace ln {

// The point whose time is nearest to t (the earlier one on a tie); none when the
// channel is empty. Points are in time order, so this is a binary search.
std::optional<ChartPoint> NearestPoint(const PointStore& points, double t);

// Hint texts with their units: a difference between two lines ("dt = 16.7 s"),
// and a point read by the cross ("t = 12 s, 5.03 V").
std::string DifferenceText(const char* symbol, double a, double b, const std::string& unit);
std::string PointText(const std::optional<ChartPoint>& point, const std::string& timeUnit,
                      const std::string& valueUnit);

} // namespace ln

// The panel's seven-segment read-outs: six digits, two decimals, green on black.
#pragma once

#include <QLCDNumber>

namespace ln {

void ConfigureSegmentDisplay(QLCDNumber* display);
// Writes the value with two decimals, independent of the user's locale.
void ShowOnSegmentDisplay(QLCDNumber* display, double value);

} // namespace ln

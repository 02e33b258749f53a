#include "plots/LabelDigits.h"

#include <cmath>

namespace ln {

QString AxisLabelText(double value, int significantDigits) {
    // Ticks computed as sums of steps come out as 1e-17 instead of 0.
    if (std::fabs(value) < 1e-12)
        value = 0;
    if (significantDigits <= 0 || value == 0)
        return QString::number(value == 0 ? 0.0 : value, 'f', 0);
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::max(0, significantDigits - 1 - magnitude);
    return QString::number(value, 'f', std::min(decimals, 12));
}

QwtText LabelDigitsScaleDraw::label(double value) const {
    return AxisLabelText(value, digits_);
}

} // namespace ln

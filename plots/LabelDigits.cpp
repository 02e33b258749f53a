#include "plots/LabelDigits.h"

#include <qwt_scale_div.h>

#include <algorithm>
#include <cmath>

namespace ln {

namespace {

// Ticks computed as sums of steps come out as 1e-17 instead of 0.
double Cleaned(double value) {
    return std::fabs(value) < 1e-12 ? 0.0 : value;
}

} // namespace

int AxisLabelDecimals(double largest, int significantDigits) {
    largest = std::fabs(Cleaned(largest));
    if (significantDigits <= 0 || largest == 0 || !std::isfinite(largest))
        return 0;
    const int magnitude = int(std::floor(std::log10(largest)));
    return std::clamp(significantDigits - 1 - magnitude, 0, 12);
}

QString AxisLabelText(double value, int decimals) {
    value = Cleaned(value);
    const QString text = QString::number(value, 'f', decimals);
    // A small negative value rounded to nothing would read "-0.0".
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0)
        return text.mid(1);
    return text;
}

QwtText LabelDigitsScaleDraw::label(double value) const {
    double largest = 0;
    for (double tick : scaleDiv().ticks(QwtScaleDiv::MajorTick))
        largest = std::max(largest, std::fabs(Cleaned(tick)));
    if (largest == 0)
        largest = std::fabs(value);
    const QString text = AxisLabelText(value, AxisLabelDecimals(largest, digits_));
    const auto known = measured_.constFind(text);
    if (known != measured_.constEnd())
        return *known;
    // A scrolling axis meets ever new numbers.
    if (measured_.size() > 200)
        measured_.clear();
    // As Qwt sets up a label before it measures it, so that its copy keeps the size.
    QwtText label(text);
    label.setRenderFlags(0);
    label.setLayoutAttribute(QwtText::MinimumLayout);
    (void)label.textSize(font_);
    measured_.insert(text, label);
    return label;
}

void LabelDigitsScaleDraw::SetLabelFont(const QFont& font) {
    if (font == font_)
        return;
    font_ = font;
    measured_.clear();
}

} // namespace ln

// Axis labels with a given number of significant digits, written out in full
// rather than in exponent form, and whole numbers when the digits are 0.
#pragma once

#include <QString>
#include <qwt_scale_draw.h>

namespace ln {

QString AxisLabelText(double value, int significantDigits);

class LabelDigitsScaleDraw : public QwtScaleDraw {
public:
    explicit LabelDigitsScaleDraw(int significantDigits) : digits_(significantDigits) {}
    QwtText label(double value) const override;

private:
    int digits_;
};

} // namespace ln

// Axis labels written out in full rather than in exponent form. Every label of
// an axis has the same number of decimals: enough to give the largest label its
// significant digits, none when the digits are 0.
#pragma once

#include <QString>
#include <qwt_scale_draw.h>

namespace ln {

// Decimals that give a label of magnitude `largest` `significantDigits` digits.
int AxisLabelDecimals(double largest, int significantDigits);
QString AxisLabelText(double value, int decimals);

class LabelDigitsScaleDraw : public QwtScaleDraw {
public:
    explicit LabelDigitsScaleDraw(int significantDigits) : digits_(significantDigits) {}
    QwtText label(double value) const override;

private:
    int digits_;
};

} // namespace ln

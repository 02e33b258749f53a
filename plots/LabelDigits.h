// Axis labels written out in full rather than in exponent form. Every label of
// an axis has the same number of decimals: enough to give the largest label its
// significant digits, none when the digits are 0.
#pragma once

#include <QFont>
#include <QHash>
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
    // The axis's font, so that a label comes measured in it.
    void SetLabelFont(const QFont& font);

private:
    int digits_;
    QFont font_;
    // Qwt forgets its labels whenever the scale moves, as a scrolling time axis
    // does with every reading, and measures each again; the same numbers come
    // back, so their texts are kept here already measured.
    mutable QHash<QString, QwtText> measured_;
};

} // namespace ln

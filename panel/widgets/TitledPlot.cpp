#include "panel/widgets/TitledPlot.h"

#include <QFontMetrics>

#include <qwt_scale_widget.h>

#include <algorithm>

namespace ln {

TitledPlot::TitledPlot(QWidget* parent) : QwtPlot(parent) {}

void TitledPlot::resizeEvent(QResizeEvent* event) {
    QwtPlot::resizeEvent(event);
    FitLabelCounts();
}

// Qwt divides an axis into up to eight major steps whatever its length; on a
// small plot their labels then run into each other.
void TitledPlot::FitLabelCounts() {
    const QFontMetrics metrics(axisWidget(QwtPlot::yLeft)->font());
    const int labelHeight = metrics.height();
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00000"));
    const int vertical = std::clamp(canvas()->height() / (2 * labelHeight), 1, 8);
    const int horizontal = std::clamp(canvas()->width() / (2 * labelWidth), 1, 8);
    if (vertical == axisMaxMajor(QwtPlot::yLeft) && horizontal == axisMaxMajor(QwtPlot::xBottom))
        return;
    setAxisMaxMajor(QwtPlot::yLeft, vertical);
    setAxisMaxMajor(QwtPlot::xBottom, horizontal);
    updateAxes();
    updateLayout();
    replot();
}

} // namespace ln

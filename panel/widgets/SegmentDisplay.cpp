#include "panel/widgets/SegmentDisplay.h"

#include <QPalette>
#include <QVariant>

namespace ln {

void ConfigureSegmentDisplay(QLCDNumber* display) {
    display->setDigitCount(6);
    display->setSegmentStyle(QLCDNumber::Flat);
    display->setSmallDecimalPoint(true);
    display->setFrameShape(QFrame::Box);
    display->setAutoFillBackground(true);
    QPalette palette = display->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, QColor(0, 230, 0));
    palette.setColor(QPalette::Light, QColor(0, 230, 0));
    palette.setColor(QPalette::Dark, QColor(0, 90, 0));
    display->setPalette(palette);
    ShowOnSegmentDisplay(display, 0.0);
}

void ShowOnSegmentDisplay(QLCDNumber* display, double value) {
    const QString text = QString::number(value, 'f', 2);
    // Repainting an unchanged display five times a second costs for nothing.
    if (display->property("shownText").toString() == text)
        return;
    display->setProperty("shownText", text);
    display->display(text);
}

} // namespace ln

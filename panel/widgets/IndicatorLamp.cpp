#include "panel/widgets/IndicatorLamp.h"

#include <QPainter>

namespace ln {

IndicatorLamp::IndicatorLamp(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    setMinimumSize(36, 20);
    // RX and TX blink with every poll; a lamp that paints its own background
    // spares its group box and the window behind it a repaint each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void IndicatorLamp::setOn(bool on) {
    if (on_ == on)
        return;
    on_ = on;
    update();
}

void IndicatorLamp::setCaption(const QString& caption) {
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void IndicatorLamp::setOnColor(const QColor& color) {
    onColor_ = color;
    update();
}

void IndicatorLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(on_ ? onColor_ : QColor(30, 50, 30));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(on_ ? Qt::black : QColor(140, 160, 140));
    p.drawText(box, Qt::AlignCenter, caption_);
}

} // namespace ln

#include "panel/widgets/SupplyKnob.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <qwt_round_scale_draw.h>

namespace ln {

SupplyKnob::SupplyKnob(QWidget* parent) : QwtKnob(parent) {
    setStepAlignment(false); // dragging sets the position continuously
    setWrapping(false);
    setTracking(true);
    setScale(0.0, 1.0);
    setKnobStyle(QwtKnob::Raised);
    setMarkerStyle(QwtKnob::Dot);
    // The knob grows with its cell (the window keeps its controls in proportion);
    // a fixed diameter would leave it small in a large window.
    setKnobWidth(0);
    setAlignment(Qt::AlignCenter);
    // Short ticks close to the rim: the scale costs little of a small cell.
    QwtRoundScaleDraw* scale = scaleDraw();
    scale->setSpacing(2);
    scale->setTickLength(QwtScaleDiv::MajorTick, 5);
    scale->setTickLength(QwtScaleDiv::MediumTick, 3);
    scale->setTickLength(QwtScaleDiv::MinorTick, 0);
    setFocusPolicy(Qt::StrongFocus);
    monotonic_.start();
    connect(this, &QwtAbstractSlider::valueChanged, this, &SupplyKnob::onValueChanged);
}

void SupplyKnob::resizeEvent(QResizeEvent* event) {
    // The dial gets what its scale leaves, and the scale's room depends on its
    // labels ("60" is wider than "5"); room for the widest label any model needs
    // keeps two knobs of the same cell the same size.
    QwtRoundScaleDraw* scale = scaleDraw();
    const QFontMetricsF metrics(font());
    scale->setMinimumExtent(metrics.horizontalAdvance(QStringLiteral("88.8")) +
                            scale->maxTickLength() + scale->penWidth() + scale->spacing() + 1);
    // Marker and rim keep their proportion to the knob's diameter.
    const int diameter = qMin(width(), height());
    setMarkerSize(qMax(6, diameter / 14));
    setBorderWidth(qMax(2, diameter / 60));
    QwtKnob::resizeEvent(event);
}

void SupplyKnob::changeEvent(QEvent* event) {
    // The base knob handles style and font changes itself and leaves out the
    // repaint a widget owes a change of its enabled state: a knob freed after a
    // run would go on looking greyed, and one locked would look free.
    if (event->type() == QEvent::EnabledChange)
        update();
    QwtKnob::changeEvent(event);
}

void SupplyKnob::onValueChanged(double value) {
    // The scale emits on every range change too; only a real move is news.
    if (value == known_)
        return;
    known_ = value;
    emit positionChanged(value);
}

void SupplyKnob::setPosition(double position) {
    if (!(position >= 0))
        position = 0;
    setValue(qMin(position, maximum()));
    // Also when the caller has blocked the signals because it already knows the
    // position: the next move away from here must be news, and a move back to the
    // position reported before must be too.
    known_ = value();
}

void SupplyKnob::setMaximum(double maximum) {
    if (!(maximum >= 0))
        maximum = 0;
    if (maximum == upperBound())
        return;
    setScale(0.0, maximum);
    known_ = value();
}

void SupplyKnob::setSteps(double arrow, double page, double wheel) {
    arrowStep_ = arrow;
    pageStep_ = page;
    wheelStep_ = wheel;
}

void SupplyKnob::keyPressEvent(QKeyEvent* event) {
    const double before = position();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        setPosition(before - arrowStep_);
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        setPosition(before + arrowStep_);
        break;
    case Qt::Key_PageUp:
        setPosition(before + pageStep_);
        break;
    case Qt::Key_PageDown:
        setPosition(before - pageStep_);
        break;
    case Qt::Key_Home:
        setPosition(0.0);
        break;
    case Qt::Key_End:
        setPosition(maximum());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (position() != before)
        keyChanged_ = true;
    event->accept();
}

void SupplyKnob::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat sends release/press pairs; only the real release ends the change.
    if (event->isAutoRepeat() || !keyChanged_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    keyChanged_ = false;
    event->accept();
    emit positionChangeFinished();
}

qint64 SupplyKnob::WheelTime(const QWheelEvent* event) const {
    return event->timestamp() != 0 ? static_cast<qint64>(event->timestamp()) : monotonic_.elapsed();
}

void SupplyKnob::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0 || !isEnabled())
        return;
    const qint64 now = WheelTime(event);
    if (lastWheel_ >= 0 && now - lastWheel_ < kWheelDebounceMs && now >= lastWheel_)
        return;
    lastWheel_ = now;
    const double before = position();
    setPosition(before + (delta > 0 ? wheelStep_ : -wheelStep_));
    if (position() != before)
        emit positionChangeFinished();
}

void SupplyKnob::mousePressEvent(QMouseEvent* event) {
    dragStart_ = position();
    dragging_ = event->button() == Qt::LeftButton;
    QwtKnob::mousePressEvent(event);
}

void SupplyKnob::mouseReleaseEvent(QMouseEvent* event) {
    QwtKnob::mouseReleaseEvent(event);
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        if (position() != dragStart_)
            emit positionChangeFinished();
    }
}

} // namespace ln

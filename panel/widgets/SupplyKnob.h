// A set-point knob whose steps are volts or amperes, not scale ticks. It tells
// about every change of its position and, separately, when the user has
// finished a change: after a drag, after a step key is let go, after each
// mouse-wheel notch.
#pragma once

#include <qwt_knob.h>

#include <QElapsedTimer>

namespace ln {

class SupplyKnob : public QwtKnob {
    Q_OBJECT
public:
    explicit SupplyKnob(QWidget* parent = nullptr);

    double position() const { return value(); }
    // Kept within 0 and the maximum; emits positionChanged when it moves (unless
    // the caller blocks the knob's signals because it made the move itself).
    void setPosition(double position);
    double maximum() const { return upperBound(); }
    // A maximum below the position pulls the position down to it.
    void setMaximum(double maximum);

    void setSteps(double arrow, double page, double wheel);
    double arrowStep() const { return arrowStep_; }
    double pageStep() const { return pageStep_; }
    double wheelStep() const { return wheelStep_; }

    // Wheel notches closer together than this are the wheel's bounce, not intent.
    static constexpr qint64 kWheelDebounceMs = 30;

signals:
    void positionChanged(double position);
    void positionChangeFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onValueChanged(double value);
    qint64 WheelTime(const QWheelEvent* event) const;

    double arrowStep_ = 0.1;
    double pageStep_ = 1.0;
    double wheelStep_ = 0.1;
    // The position last reported or set from outside: what the knob's owner
    // believes the position is.
    double known_ = 0;
    bool keyChanged_ = false;
    bool dragging_ = false;
    double dragStart_ = 0;
    qint64 lastWheel_ = -1;
    QElapsedTimer monotonic_;
};

} // namespace ln

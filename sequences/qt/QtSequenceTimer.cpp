#include "sequences/qt/QtSequenceTimer.h"

namespace ln {

QtSequenceTimer::QtSequenceTimer(const char* objectName, QObject* parent,
                                 std::function<void()> onTick)
    : timer_(new QTimer(parent)) {
    timer_->setObjectName(QString::fromLatin1(objectName));
    // Step durations are whole seconds; a coarse timer would drift by up to 5 %.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, timer_, std::move(onTick));
}

void QtSequenceTimer::SetInterval(std::int32_t ms) {
    // A running QTimer restarts its period with the new interval, as the run expects.
    timer_->setInterval(ms);
    if (timer_->isActive())
        timer_->start();
}

void QtSequenceTimer::SetEnabled(bool enabled) {
    if (enabled && !timer_->isActive())
        timer_->start();
    else if (!enabled)
        timer_->stop();
}

} // namespace ln

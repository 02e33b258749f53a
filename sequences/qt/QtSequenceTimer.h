// A sequence's run timer on a QTimer of the user-interface thread.
#pragma once

#include "sequences/SequenceTimer.h"

#include <QTimer>

#include <functional>

namespace ln {

class QtSequenceTimer : public ISequenceTimer {
public:
    QtSequenceTimer(const char* objectName, QObject* parent, std::function<void()> onTick);

    void SetInterval(std::int32_t ms) override;
    std::int32_t Interval() const override { return timer_->interval(); }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return timer_->isActive(); }
    QTimer* Timer() const { return timer_; }

private:
    QTimer* timer_;
};

} // namespace ln

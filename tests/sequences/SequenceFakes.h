// Headless stand-ins for what the sequences run on: a simulated clock with
// timers that fire as it advances, and a panel that records every command
// batch with the time it was started.
#pragma once

#include "FakeSupplyLink.h"
#include "ProgramStep.h"
#include "sequences/SequenceHost.h"
#include "sequences/SequenceTimer.h"
#include "sequences/StepRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ln::test {

class SimulatedClock;

class FakeTimer : public ISequenceTimer {
public:
    FakeTimer(SimulatedClock& clock, std::function<void()> onTick);
    void SetInterval(std::int32_t ms) override;
    std::int32_t Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }

private:
    friend class SimulatedClock;
    SimulatedClock& clock_;
    std::function<void()> onTick_;
    std::int32_t interval_ = 1000;
    bool enabled_ = false;
    std::int64_t due_ = 0;
};

class SimulatedClock {
public:
    std::int64_t Now() const { return now_; }
    // Fires every timer due up to and including `until`, in time order.
    void RunUntil(std::int64_t until);
    void Add(FakeTimer* timer) { timers_.push_back(timer); }

private:
    std::int64_t now_ = 0;
    std::vector<FakeTimer*> timers_;
};

struct SentBatch {
    std::int64_t At;
    std::vector<std::string> Calls;
};

class FakeSequenceHost : public ISequenceHost {
public:
    explicit FakeSequenceHost(const SimulatedClock& clock) : clock_(clock) {}

    double Voltage = 30;
    double Current = 3;
    int Decimals = 2;
    double Reading = 0;
    bool PcControl = true;
    bool PanelEnabled = true;
    std::vector<SentBatch> Batches;
    std::vector<std::string> Messages;

    double VoltageLimit() const override { return Voltage; }
    double CurrentLimit() const override { return Current; }
    int DisplayDecimals() const override { return Decimals; }
    double MeasuredCurrent() const override { return Reading; }
    bool PcControlGuard() override {
        if (!PcControl)
            Messages.push_back("Not PC control mode!");
        return PcControl;
    }
    void SendBatch(std::int32_t steps,
                   const std::function<void(ISupplyLinkHost&)>& prepare) override {
        FakeSupplyLink link;
        link.SetPowerStepCount(steps);
        prepare(link);
        Batches.push_back({clock_.Now(), link.TakeCalls()});
    }
    void SetFrontPanelEnabled(bool enabled) override { PanelEnabled = enabled; }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }

    std::vector<std::string> TakeMessages() {
        std::vector<std::string> taken;
        taken.swap(Messages);
        return taken;
    }

private:
    const SimulatedClock& clock_;
};

} // namespace ln::test

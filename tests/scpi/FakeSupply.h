// A supply for the SCPI layer's tests: its state is whatever the test sets,
// settings are recorded and end when the test says how. Unless the test takes
// that over (statusAfterSettings = false), a finished setting is followed by a
// status, as the real supply's next poll brings one.
#pragma once

#include "supply/SupplyAccess.h"

#include <deque>

namespace ln::test {

class FakeSupply : public ln::scpi::ISupplyAccess {
public:
    FakeSupply() {
        state.connected = true;
        state.statusFresh = true;
        state.model = "4303A";
        state.version = "10";
        state.limits = ln::scpi::FindModelLimits("4303A");
        state.status.voltageLimit = 30;
        state.status.pcControl = true;
    }

    ln::scpi::SupplySnapshot Snapshot() const override { return state; }

    void Submit(std::vector<ln::scpi::SettingStep> steps,
                std::function<void(ln::scpi::SettingOutcome)> done) override {
        submitted.push_back(steps);
        pending.push_back(std::move(done));
    }

    void WhenStatusAfter(std::chrono::steady_clock::time_point since,
                         std::function<void()> ready) override {
        statusWaits.push_back(since);
        waitingForStatus.push_back(std::move(ready));
    }

    // A status taken now: every reading that waits for one goes on.
    void DeliverStatus() {
        state.statusTime = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (!waitingForStatus.empty()) {
            auto ready = std::move(waitingForStatus.front());
            waitingForStatus.pop_front();
            ready();
        }
    }

    // Ends the oldest waiting batch.
    void Finish(ln::scpi::SettingOutcome outcome = ln::scpi::SettingOutcome::Done) {
        auto done = std::move(pending.front());
        pending.pop_front();
        done(outcome);
        if (statusAfterSettings)
            DeliverStatus();
    }

    // Ends every batch as it comes, including those submitted meanwhile.
    void FinishAll(ln::scpi::SettingOutcome outcome = ln::scpi::SettingOutcome::Done) {
        while (!pending.empty())
            Finish(outcome);
    }

    ln::scpi::SupplySnapshot state;
    bool statusAfterSettings = true;
    std::vector<std::vector<ln::scpi::SettingStep>> submitted;
    std::deque<std::function<void(ln::scpi::SettingOutcome)>> pending;
    std::vector<std::chrono::steady_clock::time_point> statusWaits;
    std::deque<std::function<void()>> waitingForStatus;
};

} // namespace ln::test

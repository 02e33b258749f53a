// A supply for the SCPI layer's tests: its state is whatever the test sets,
// settings are recorded and end when the test says how.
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

    // Ends the oldest waiting batch.
    void Finish(ln::scpi::SettingOutcome outcome = ln::scpi::SettingOutcome::Done) {
        auto done = std::move(pending.front());
        pending.pop_front();
        done(outcome);
    }

    // Ends every batch as it comes, including those submitted meanwhile.
    void FinishAll(ln::scpi::SettingOutcome outcome = ln::scpi::SettingOutcome::Done) {
        while (!pending.empty())
            Finish(outcome);
    }

    ln::scpi::SupplySnapshot state;
    std::vector<std::vector<ln::scpi::SettingStep>> submitted;
    std::deque<std::function<void(ln::scpi::SettingOutcome)>> pending;
};

} // namespace ln::test

// The supply behind both programs, through the real link library and the
// simulated supply on a pseudo-terminal: finding it, settings and their
// refusals, and what happens when the line goes bad or the supply goes away.
#include "supply/SupplyController.h"
#include "sim/SupplySimulator.h"
#include "supply/ControllerLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ln::scpi {
namespace {

using namespace std::chrono_literals;
using Clock = SupplyController::Clock;

// COM1 is the given terminal; COM2..COM10 are hidden so a search touches no real port.
class PortMap {
public:
    explicit PortMap(const std::string& com1) { Map(com1); }
    ~PortMap() {
        for (int port = 1; port <= 10; ++port)
            ::unsetenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str());
    }
    void Map(const std::string& com1) {
        for (int port = 1; port <= 10; ++port)
            ::setenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str(),
                     port == 1 ? com1.c_str() : "", 1);
    }
};

std::unique_ptr<sim::SupplySimulator> StartSimulator(bool pcControl = true) {
    sim::SimulatorOptions options;
    options.Model = "4303A";
    options.StartUnderPcControl = pcControl;
    return sim::SupplySimulator::Open(options);
}

ControllerOptions FastOptions(int port) {
    ControllerOptions options;
    options.port = port;
    options.replyTimeout = 400ms;
    options.lostAfter = 1000ms;
    options.reconnectAfter = 1500ms;
    return options;
}

class ControllerTest : public ::testing::Test {
protected:
    void Open(const ControllerOptions& options) {
        controller = std::make_unique<SupplyController>(
            options, [this](const std::string& text) { notices.push_back(text); });
        controller->Start();
    }
    bool Await(const std::function<bool()>& done, Clock::duration limit = 15s) {
        return RunController(*controller, done, Clock::now() + limit, -1) == LoopEnd::Done;
    }
    bool AwaitReady() {
        return Await([this] { return controller->Ready() && controller->Snapshot().statusFresh; });
    }
    SettingOutcome Apply(std::vector<SettingStep> steps) {
        std::optional<SettingOutcome> outcome;
        controller->Submit(std::move(steps), [&](SettingOutcome o) { outcome = o; });
        EXPECT_TRUE(Await([&] { return outcome.has_value(); })) << "no outcome";
        return outcome.value_or(SettingOutcome::NoSupply);
    }

    std::unique_ptr<sim::SupplySimulator> sim = StartSimulator();
    PortMap ports{sim->SlavePath()};
    std::unique_ptr<SupplyController> controller;
    std::vector<std::string> notices;
};

TEST_F(ControllerTest, ThePortSearchFindsTheSupplyAndItsLimits) {
    Open(FastOptions(0));
    ASSERT_TRUE(AwaitReady());
    const SupplySnapshot s = controller->Snapshot();
    EXPECT_EQ(s.model, "4303A");
    EXPECT_EQ(s.version, "10");
    ASSERT_TRUE(s.limits);
    EXPECT_EQ(s.limits->maxVoltage, 30);
    EXPECT_EQ(s.limits->maxCurrent, 5);
    EXPECT_TRUE(s.status.pcControl);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Supply found: model 4303A, version 10");
}

TEST_F(ControllerTest, AcceptedSettingsShowAtOnceAndInTheNextStatus) {
    Open(FastOptions(1));
    ASSERT_TRUE(AwaitReady());
    EXPECT_EQ(Apply({{SettingKind::VoltagePreset, 12.3456},
                     {SettingKind::CurrentPreset, 0.75},
                     {SettingKind::OutputState, 1}}),
              SettingOutcome::Done);
    SupplySnapshot s = controller->Snapshot();
    EXPECT_DOUBLE_EQ(s.status.voltagePreset, 12.346); // what the frame carried
    EXPECT_DOUBLE_EQ(s.status.currentPreset, 0.75);
    EXPECT_TRUE(s.status.outputOn);
    const auto applied = Clock::now();
    ASSERT_TRUE(Await([&] { return controller->Snapshot().statusTime > applied; }));
    s = controller->Snapshot();
    EXPECT_DOUBLE_EQ(s.status.voltagePreset, 12.346);
    EXPECT_TRUE(s.status.outputOn);
    EXPECT_DOUBLE_EQ(sim->Snapshot().Settings.VoltagePreset, 12.346);
}

TEST_F(ControllerTest, RefusalsEndTheBatchWithTheirReason) {
    Open(FastOptions(1));
    ASSERT_TRUE(AwaitReady());
    const double currentBefore = sim->Snapshot().Settings.CurrentPreset;
    EXPECT_EQ(Apply({{SettingKind::VoltagePreset, 31}, {SettingKind::CurrentPreset, 1.234}}),
              SettingOutcome::OutOfRange);
    EXPECT_EQ(sim->Snapshot().Settings.CurrentPreset, currentBefore)
        << "the step after a refusal was sent";
    sim->SetForcedResult(0x21, 0xB0);
    EXPECT_EQ(Apply({{SettingKind::OutputState, 1}}), SettingOutcome::Refused);
    sim->SetForcedResult(0x21, std::nullopt);
    sim->SetPcControl(false);
    EXPECT_EQ(Apply({{SettingKind::OutputState, 1}}), SettingOutcome::NotUnderPcControl);
    EXPECT_EQ(Apply({{SettingKind::ControlMode, 1}, {SettingKind::OutputState, 1}}),
              SettingOutcome::Done);
}

TEST_F(ControllerTest, GarbledRepliesAreAskedForAgain) {
    Open(FastOptions(1));
    ASSERT_TRUE(AwaitReady());
    sim::FaultSettings faults;
    faults.CorruptEvery = 2;
    sim->SetFaults(faults);
    for (double volts : {1.0, 2.0, 3.0})
        EXPECT_EQ(Apply({{SettingKind::VoltagePreset, volts}}), SettingOutcome::Done) << volts;
    EXPECT_DOUBLE_EQ(sim->Snapshot().Settings.VoltagePreset, 3.0);
}

TEST_F(ControllerTest, ASilentSupplyFailsSettingsAndStaleReadingsUntilItAnswersAgain) {
    Open(FastOptions(1));
    ASSERT_TRUE(AwaitReady());
    sim->Silence();
    const SettingOutcome outcome = Apply({{SettingKind::VoltagePreset, 4}});
    EXPECT_TRUE(outcome == SettingOutcome::NoReply || outcome == SettingOutcome::NoSupply);
    ASSERT_TRUE(Await([&] { return !controller->Snapshot().statusFresh; }, 5s));
    EXPECT_FALSE(controller->Snapshot().connected);
    EXPECT_EQ(Apply({{SettingKind::VoltagePreset, 4}}), SettingOutcome::NoSupply);
    sim->Unsilence();
    ASSERT_TRUE(AwaitReady());
    EXPECT_EQ(Apply({{SettingKind::VoltagePreset, 4}}), SettingOutcome::Done);
    EXPECT_NE(std::find(notices.begin(), notices.end(), "The supply stopped answering"),
              notices.end());
}

TEST_F(ControllerTest, ASupplyThatComesBackOnAnotherTerminalIsFoundAgain) {
    for (int port : {0, 1}) {
        SCOPED_TRACE(port == 0 ? "search" : "--port 1");
        Open(FastOptions(port));
        ASSERT_TRUE(AwaitReady());
        // Unplugged: the terminal goes; plugged in again: a new one behind COM1.
        sim.reset();
        ASSERT_TRUE(Await([&] { return !controller->Snapshot().connected; }, 5s));
        sim = StartSimulator();
        ports.Map(sim->SlavePath());
        ASSERT_TRUE(Await([&] { return controller->Ready(); }, 20s));
        EXPECT_EQ(Apply({{SettingKind::VoltagePreset, 7}}), SettingOutcome::Done);
        EXPECT_DOUBLE_EQ(sim->Snapshot().Settings.VoltagePreset, 7);
        controller.reset();
    }
}

TEST_F(ControllerTest, ReadingsStayFreshWhileSettingsFollowEachOther) {
    Open(FastOptions(1));
    ASSERT_TRUE(AwaitReady());
    // Settings back to back for about two seconds: the status poll must still
    // keep every reading within two poll intervals.
    int stale = 0;
    int settings = 0;
    std::optional<SettingOutcome> outcome;
    const auto submit = [&] {
        outcome.reset();
        controller->Submit({{SettingKind::VoltagePreset, 1.0 + settings % 5}},
                           [&](SettingOutcome o) { outcome = o; });
    };
    submit();
    Await(
        [&] {
            stale += controller->Snapshot().statusFresh ? 0 : 1;
            if (outcome) {
                EXPECT_EQ(*outcome, SettingOutcome::Done);
                ++settings;
                submit();
            }
            return settings >= 8;
        },
        10s);
    EXPECT_GE(settings, 8);
    EXPECT_EQ(stale, 0);
    Await([&] { return outcome.has_value(); });
}

TEST_F(ControllerTest, OnePortThatCannotBeOpenedEndsTheWaitAtOnce) {
    ports.Map("/nonexistent/tty");
    Open(FastOptions(1));
    EXPECT_TRUE(controller->SearchGaveUp());
    EXPECT_FALSE(controller->PortBusy());
}

TEST_F(ControllerTest, NothingOnThePortsEndsTheSearchAndRetries) {
    ports.Map("");
    Open(FastOptions(0));
    ASSERT_TRUE(Await([&] { return controller->SearchGaveUp(); }, 10s));
    EXPECT_EQ(Apply({{SettingKind::VoltagePreset, 1}}), SettingOutcome::NoSupply);
    // The supply appears later: the next search finds it.
    ports.Map(sim->SlavePath());
    ASSERT_TRUE(Await([&] { return controller->Ready(); }, 20s));
}

} // namespace
} // namespace ln::scpi

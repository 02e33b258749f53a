// Two simulated supplies polled on one loop through the real library, the way
// a headless front end (a bridge, a test run) holds several supplies in one
// process: each is found with its own model, a setting reaches only its own
// supply, and one supply falling silent leaves the other's readings flowing.
#include "core/SupplyPoller.h"
#include "sim/SupplySimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ln::core {
namespace {

using namespace std::chrono_literals;
using Clock = Loop::Clock;

// COM1 and COM2 are the simulators' terminals; COM3..COM10 are hidden so that
// nothing touches a real port.
class PortMap {
public:
    PortMap(const std::string& com1, const std::string& com2) {
        for (int port = 1; port <= 10; ++port)
            ::setenv(Name(port).c_str(),
                     port == 1   ? com1.c_str()
                     : port == 2 ? com2.c_str()
                                 : "",
                     1);
    }
    ~PortMap() {
        for (int port = 1; port <= 10; ++port)
            ::unsetenv(Name(port).c_str());
    }

private:
    static std::string Name(int port) { return "SUPPLYLINK_COM" + std::to_string(port); }
};

std::unique_ptr<sim::SupplySimulator> StartSimulator(const char* model) {
    sim::SimulatorOptions options;
    options.Model = model;
    options.StartUnderPcControl = true;
    return sim::SupplySimulator::Open(options);
}

// What one poller has heard.
struct Heard {
    std::vector<SupplyIdentity> identities;
    int statuses = 0;
    std::vector<bool> linkChanges;
    std::vector<std::string> messages;
};

class TwoSupplies : public ::testing::Test {
protected:
    std::unique_ptr<SupplyPoller> MakePoller(int port, Heard& heard) {
        PollerOptions options;
        options.port = port;
        SupplyPoller::Handlers handlers;
        handlers.identified = [&heard](const SupplyIdentity& id) {
            heard.identities.push_back(id);
        };
        handlers.status = [&heard](const SupplyStatus&) { ++heard.statuses; };
        handlers.linkChanged = [&heard](bool up) { heard.linkChanges.push_back(up); };
        handlers.message = [&heard](const std::string& text) { heard.messages.push_back(text); };
        auto poller = std::make_unique<SupplyPoller>(loop, options, std::move(handlers));
        poller->Start();
        return poller;
    }
    bool Await(const std::function<bool()>& done, Clock::duration limit = 15s) {
        return loop.RunUntil(done, Clock::now() + limit);
    }
    CommandOutcome Apply(SupplyPoller& poller, const Setting& setting) {
        std::optional<CommandOutcome> outcome;
        poller.Send(setting, [&](CommandOutcome o) { outcome = o; });
        EXPECT_FALSE(outcome.has_value()) << "done ran inside Send";
        EXPECT_TRUE(Await([&] { return outcome.has_value(); })) << "no outcome";
        return outcome.value_or(CommandOutcome::NoReply);
    }

    std::unique_ptr<sim::SupplySimulator> simA = StartSimulator("4303A");
    std::unique_ptr<sim::SupplySimulator> simB = StartSimulator("4310H");
    PortMap ports{simA->SlavePath(), simB->SlavePath()};
    Loop loop;
    Heard heardA, heardB;
    std::unique_ptr<SupplyPoller> pollerA = MakePoller(1, heardA);
    std::unique_ptr<SupplyPoller> pollerB = MakePoller(2, heardB);
};

TEST_F(TwoSupplies, EachIsFoundWithItsOwnModelAndLimits) {
    ASSERT_TRUE(Await([&] { return heardA.statuses > 2 && heardB.statuses > 2; }));
    ASSERT_EQ(heardA.identities.size(), 1u);
    ASSERT_EQ(heardB.identities.size(), 1u);
    EXPECT_EQ(heardA.identities[0].model, "4303A");
    EXPECT_EQ(heardB.identities[0].model, "4310H");
    ASSERT_TRUE(heardB.identities[0].limits.has_value());
    EXPECT_EQ(heardB.identities[0].limits->maxVoltage, 150);
    EXPECT_EQ(heardA.linkChanges, std::vector<bool>{true});
    EXPECT_EQ(heardB.linkChanges, std::vector<bool>{true});
    EXPECT_TRUE(pollerA->Up());
    EXPECT_TRUE(pollerB->LastStatus().has_value() && pollerB->LastStatus()->pcControl);
}

TEST_F(TwoSupplies, ASettingReachesOnlyItsOwnSupplyAndRefusalsKeepTheirKind) {
    ASSERT_TRUE(Await([&] { return pollerA->Up() && pollerB->Up() && pollerB->Identified(); }));
    EXPECT_EQ(Apply(*pollerB, {SettingKind::VoltagePreset, 42.5}), CommandOutcome::Done);
    EXPECT_DOUBLE_EQ(simB->Snapshot().Settings.VoltagePreset, 42.5);
    EXPECT_DOUBLE_EQ(simA->Snapshot().Settings.VoltagePreset, 0);
    // Above the voltage limit the supply refuses the value.
    EXPECT_EQ(Apply(*pollerA, {SettingKind::VoltagePreset, 1000}), CommandOutcome::OutOfRange);
    simA->SetPcControl(false);
    EXPECT_EQ(Apply(*pollerA, {SettingKind::CurrentPreset, 1}), CommandOutcome::NotUnderPcControl);
    // The status that follows shows the new set-point.
    const int seen = heardB.statuses;
    ASSERT_TRUE(Await([&] { return heardB.statuses > seen; }));
    EXPECT_DOUBLE_EQ(pollerB->LastStatus()->voltagePreset, 42.5);
}

TEST_F(TwoSupplies, OneFallingSilentHoldsUpNotTheOther) {
    ASSERT_TRUE(Await([&] { return pollerA->Up() && pollerB->Up(); }));
    simA->Silence();
    const auto silencedAt = Clock::now();
    ASSERT_TRUE(Await([&] { return !heardA.linkChanges.empty() && !heardA.linkChanges.back(); }));
    // Lost after the core's link-lost time, not before.
    EXPECT_GE(Clock::now() - silencedAt, kLinkLostAfter - kPollInterval);
    // A lost supply refuses settings at once rather than queueing them.
    EXPECT_EQ(Apply(*pollerA, {SettingKind::OutputState, 1}), CommandOutcome::NoSupply);
    // Meanwhile the other one kept answering at its poll rate.
    const int seenB = heardB.statuses;
    ASSERT_TRUE(Await([&] { return heardB.statuses >= seenB + 5; }, 5s));
    EXPECT_TRUE(pollerB->Up());
    EXPECT_EQ(heardB.linkChanges, std::vector<bool>{true});

    simA->Unsilence();
    ASSERT_TRUE(Await([&] { return pollerA->Up() && heardA.linkChanges.back(); }));
    EXPECT_EQ(heardA.linkChanges, (std::vector<bool>{true, false, true}));
}

} // namespace
} // namespace ln::core

#include "sequences/VoltageSweep.h"
#include "SequenceFakes.h"

#include "common/NumberText.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

using test::FakeSequenceHost;
using test::FakeTimer;
using test::SentBatch;
using test::SimulatedClock;

class VoltageSweepTest : public ::testing::Test {
protected:
    VoltageSweepTest() : host(clock), timer(clock, [this] { sweep.TimerRunScanTimer(); }) {}

    void Set(double start, double stop, double step, double delay) {
        settings.SweepStart = start;
        settings.SweepStop = stop;
        settings.SweepStep = step;
        settings.SweepDelay = delay;
    }
    // "time:value" of each point prepared, in order.
    std::vector<std::string> Points() const {
        std::vector<std::string> points;
        for (const SentBatch& b : host.Batches) {
            EXPECT_EQ(b.Calls.size(), 2u);
            EXPECT_EQ(b.Calls.front(), "SetPowerStepCount(1)");
            points.push_back(std::to_string(b.At) + ":" + b.Calls.back());
        }
        return points;
    }

    SimulatedClock clock;
    FakeSequenceHost host;
    TSettingsBlock settings;
    FakeTimer timer;
    VoltageSweep sweep{host, timer, settings};
};

struct TimedSweep {
    const char* name;
    double start, stop, step, delay;
    std::vector<std::string> points;
    std::int64_t endsAt;
};

TEST_F(VoltageSweepTest, TimedRunPreparesOnePointPerDelayAndEndsOneDelayAfterTheLast) {
    const TimedSweep cases[] = {
        {"0 to 10 by 3",
         0,
         10,
         3,
         1,
         {"1000:SetPowerVoltagePreset(0,0)", "2000:SetPowerVoltagePreset(0,3)",
          "3000:SetPowerVoltagePreset(0,6)", "4000:SetPowerVoltagePreset(0,10)"},
         5000},
        {"descending, 1.5 s",
         10,
         0,
         5,
         1.5,
         {"1500:SetPowerVoltagePreset(0,10)", "3000:SetPowerVoltagePreset(0,5)",
          "4500:SetPowerVoltagePreset(0,0)"},
         6000},
        {"one point when start equals stop", 4, 4, 1, 2, {"2000:SetPowerVoltagePreset(0,4)"}, 4000},
        {"delay below 1 runs at 1 s",
         0,
         1,
         1,
         0.2,
         {"1000:SetPowerVoltagePreset(0,0)", "2000:SetPowerVoltagePreset(0,1)"},
         3000},
    };
    for (const TimedSweep& c : cases) {
        SCOPED_TRACE(c.name);
        host.Batches.clear();
        Set(c.start, c.stop, c.step, c.delay);
        const std::int64_t t0 = clock.Now();
        sweep.sbRunOptionClick();
        EXPECT_TRUE(sweep.Running());
        EXPECT_FALSE(host.PanelEnabled);
        EXPECT_TRUE(sweep.PanelScanVisible());
        EXPECT_EQ(sweep.CurrentStep(), -1);
        EXPECT_TRUE(host.Batches.empty()) << "nothing goes out at Run";

        clock.RunUntil(t0 + c.endsAt - 1);
        EXPECT_TRUE(sweep.Running());
        EXPECT_EQ(sweep.AllSteps(), static_cast<std::int32_t>(c.points.size()));
        EXPECT_EQ(sweep.CurrentStep(), static_cast<std::int32_t>(c.points.size()) - 1);
        clock.RunUntil(t0 + c.endsAt);
        EXPECT_FALSE(sweep.Running());
        EXPECT_FALSE(timer.Enabled());
        EXPECT_TRUE(host.PanelEnabled);
        EXPECT_FALSE(sweep.PanelScanVisible());
        EXPECT_EQ(sweep.SweepIndex(), 0);

        std::vector<std::string> expected;
        for (const std::string& p : c.points) {
            const auto colon = p.find(':');
            expected.push_back(std::to_string(t0 + std::stoll(p.substr(0, colon))) +
                               p.substr(colon));
        }
        EXPECT_EQ(Points(), expected);
    }
}

TEST_F(VoltageSweepTest, StepPressesWalkThePlanThenResetAndStartOver) {
    Set(0, 2, 1, 1);
    for (int press = 0; press < 5; ++press)
        sweep.sbStepOptionClick();
    EXPECT_EQ(Points(), (std::vector<std::string>{
                            "0:SetPowerVoltagePreset(0,0)", "0:SetPowerVoltagePreset(0,1)",
                            "0:SetPowerVoltagePreset(0,2)", "0:SetPowerVoltagePreset(0,0)"}));
    EXPECT_EQ(sweep.SweepIndex(), 1);
    EXPECT_TRUE(host.PanelEnabled) << "stepping by hand never locks the panel";
}

TEST_F(VoltageSweepTest, CountersHideOnBatchCompletionOnlyWhenNotRunning) {
    Set(0, 2, 1, 1);
    sweep.sbStepOptionClick();
    EXPECT_TRUE(sweep.PanelScanVisible());
    sweep.BatchCompleted();
    EXPECT_FALSE(sweep.PanelScanVisible());

    sweep.sbRunOptionClick();
    clock.RunUntil(1000);
    sweep.BatchCompleted();
    EXPECT_TRUE(sweep.PanelScanVisible());
}

TEST_F(VoltageSweepTest, WithoutPcControlRunRefusesAndTicksWaitInPlace) {
    Set(0, 2, 1, 1);
    host.PcControl = false;
    sweep.sbRunOptionClick();
    EXPECT_FALSE(sweep.Running());
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(host.TakeMessages(), (std::vector<std::string>{"Not PC control mode!"}));

    host.PcControl = true;
    sweep.sbRunOptionClick();
    clock.RunUntil(1000);
    host.PcControl = false;
    clock.RunUntil(3000);
    EXPECT_EQ(host.TakeMessages().size(), 2u);
    EXPECT_EQ(sweep.SweepIndex(), 1) << "the index does not move while PC control is off";
    host.PcControl = true;
    clock.RunUntil(4000);
    EXPECT_EQ(Points().back(), "4000:SetPowerVoltagePreset(0,1)");
}

TEST_F(VoltageSweepTest, ZeroStepIsTakenAsOneVolt) {
    Set(0, 2, 0, 1);
    sweep.sbStepOptionClick();
    EXPECT_EQ(settings.SweepStep, 1);
    EXPECT_EQ(sweep.AllSteps(), 3);
}

TEST_F(VoltageSweepTest, AnImpossiblyLongPlanEndsTheRunWithOneMessage) {
    Set(0, 30, 1e-9, 1);
    sweep.sbRunOptionClick();
    clock.RunUntil(3000);
    EXPECT_FALSE(sweep.Running());
    EXPECT_TRUE(host.PanelEnabled);
    EXPECT_EQ(host.TakeMessages().size(), 1u);
    EXPECT_TRUE(host.Batches.empty());
}

struct BoxEdit {
    int tag;
    const char* typed;
    const char* shown;
    double stored;
};

TEST_F(VoltageSweepTest, BoxChangesApplyTheirLimitsAndStoreTheSetting) {
    host.Voltage = 30;
    const BoxEdit edits[] = {
        {kBoxStart, "12.5", "12.5", 12.5}, {kBoxStart, "31", "30", 30},
        {kBoxStop, "30.01", "30", 30},     {kBoxStep, "0.5", "0.5", 0.5},
        {kBoxDelay, "0", "1", 1},          {kBoxDelay, "0.5", "1", 1},
        {kBoxDelay, "2.5", "2.5", 2.5},    {kBoxStop, ".5", ".5", 0.5},
    };
    double* fields[] = {&settings.SweepStart, &settings.SweepStop, &settings.SweepStep,
                        &settings.SweepDelay};
    for (const BoxEdit& e : edits) {
        SCOPED_TRACE(e.typed);
        EXPECT_EQ(sweep.iAnalogOutputStartChange(e.tag, e.typed), e.shown);
        EXPECT_EQ(*fields[e.tag], e.stored);
    }
}

TEST_F(VoltageSweepTest, EmptyOrUnreadableBoxKeepsTheSetting) {
    settings.SweepStart = 4;
    EXPECT_EQ(sweep.iAnalogOutputStartChange(kBoxStart, ""), "");
    EXPECT_EQ(settings.SweepStart, 4);
    try {
        sweep.iAnalogOutputStartChange(kBoxStart, ".");
        FAIL() << "a lone point is not a number";
    } catch (const InvalidNumberError& e) {
        EXPECT_STREQ(e.what(), "'.' is not a valid floating point value");
    }
    EXPECT_EQ(settings.SweepStart, 4);
}

TEST_F(VoltageSweepTest, StoredSettingsAreShownWithinTheirLimits) {
    host.Voltage = 30;
    Set(45, 10, 1, 0);
    EXPECT_EQ(sweep.BoxText(kBoxStart), "30");
    EXPECT_EQ(sweep.BoxText(kBoxDelay), "1");
    EXPECT_EQ(settings.SweepStart, 30);
    EXPECT_EQ(settings.SweepDelay, 1);
}

TEST(VoltageSweepKeys, FilterAcceptsDigitsOnePointAndEditingKeys) {
    struct Key {
        const char* box;
        char key;
        bool accepted;
    } keys[] = {{"", '7', true},   {"1", '.', true}, {"1.5", '.', false}, {"1", '-', false},
                {"1", 'e', false}, {"1", 8, true},   {"1", 3, true},      {"1", 22, true},
                {"1", 24, false},  {"", ' ', false}};
    for (const Key& k : keys)
        EXPECT_EQ(VoltageSweep::AcceptKey(k.box, k.key), k.accepted)
            << k.box << " + " << int(k.key);
}

} // namespace
} // namespace ln

/*
 * Exercises ElectricalModel only through its public setters, Advance, Measure, Output,
 * RegulationMode and IsHot, so each expectation describes behaviour a caller sees. Most tests
 * start from the Settled helper, which applies the set-points, load and output state and then runs
 * three seconds of simulated time so that slewing has finished before anything is checked. The
 * tests cover the choice between constant voltage, constant current and the unregulated state, the
 * exponential approach to a new set-point, switching the output, the sustained-power hot flag and
 * measurement noise.
 */
#include "sim/ElectricalModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ln::sim;

namespace {

// Applies voltage, current, upper limit, load and output in that order, then advances 3 s. Callers
// rely on those 3 s: the over-temperature test counts them as time spent above its power
// threshold.
ElectricalModel Settled(double vset, double iset, double vmax, double ohms, bool on,
                        ElectricalSettings settings = {}) {
    ElectricalModel model(settings, 1);
    model.SetVoltagePreset(vset);
    model.SetCurrentPreset(iset);
    model.SetVoltageMax(vmax);
    model.SetLoad(ohms);
    model.SetOutput(on);
    model.Advance(3.0);
    return model;
}

} // namespace

// Each case is traced by hand. CV at 12 V into 20 ohm draws 12/20 = 0.6 A, which is below the 1 A
// limit. CC at 12 V into 5 ohm would draw 2.4 A, so the current is held at 1 A and the voltage
// falls to 1 A x 5 ohm = 5 V. In the unregulated case the 20 V preset is clamped to the 15 V
// limit, giving 15/100 = 0.15 A.
TEST(ElectricalModel, RegulationAndSettledOutput) {
    const double open = ElectricalModel::kOpenCircuit;
    struct Case {
        const char* name;
        double vset, iset, vmax, ohms;
        bool on;
        std::uint8_t mode;
        double volts, amperes;
    };
    const Case cases[] = {
        {"output off", 12, 1, 30, 10, false, regOff, 0, 0},
        {"CV: 12 V into 20 ohm draws 0.6 A under a 1 A limit", 12, 1, 30, 20, true,
         regConstantVoltage, 12, 0.6},
        {"CV at the boundary V/R == I", 10, 1, 30, 10, true, regConstantVoltage, 10, 1},
        {"CC: 12 V into 5 ohm would draw 2.4 A, limited to 1 A", 12, 1, 30, 5, true,
         regConstantCurrent, 5, 1},
        {"CC into a short circuit", 12, 2, 30, 0, true, regConstantCurrent, 0, 2},
        {"CV with no load", 12, 1, 30, open, true, regConstantVoltage, 12, 0},
        {"unregulated: set-point above the upper limit holds the limit", 20, 5, 15, 100, true,
         regUnregulated, 15, 0.15},
        {"zero current limit", 12, 0, 30, 10, true, regConstantCurrent, 0, 0},
    };
    for (const Case& c : cases) {
        // Tags every failure inside the loop with the case name, so a failing row can be
        // identified.
        SCOPED_TRACE(c.name);
        ElectricalModel model = Settled(c.vset, c.iset, c.vmax, c.ohms, c.on);
        EXPECT_EQ(model.RegulationMode(), c.mode);
        const Measurement out = model.Measure();
        EXPECT_NEAR(out.Voltage, c.volts, 1e-6);
        EXPECT_NEAR(out.Current, c.amperes, 1e-6);
    }
}

// At 100 ohm, 10 V draws only 0.1 A, so the model is in CV. At 2 ohm it would draw 5 A, so it
// switches to CC at 1 A, which gives 1 A x 2 ohm = 2 V. Only 10 ms pass, so the mode change shows
// without a long settle.
TEST(ElectricalModel, LoadChangeSwitchesBetweenCvAndCc) {
    ElectricalModel model = Settled(10, 1, 30, 100, true);
    EXPECT_EQ(model.RegulationMode(), regConstantVoltage);
    model.SetLoad(2);
    model.Advance(0.01);
    EXPECT_EQ(model.RegulationMode(), regConstantCurrent);
    EXPECT_NEAR(model.Output().Current, 1.0, 1e-6);
    EXPECT_NEAR(model.Output().Voltage, 2.0, 1e-6);
}

// The voltage rises like a first-order lag. After one time constant of 0.08 s it is 10 x (1 -
// e^-1), about 6.32 V. After 0.4 s, five time constants, it is within 10 x e^-5, about 0.07 V, of
// 10 V.
TEST(ElectricalModel, NewSetPointSettlesOverAFewHundredMilliseconds) {
    ElectricalSettings settings;
    settings.SlewTimeConstantS = 0.08;
    ElectricalModel model = Settled(0, 5, 30, ElectricalModel::kOpenCircuit, true, settings);
    model.SetVoltagePreset(10);
    model.Advance(0.08);
    EXPECT_NEAR(model.Output().Voltage, 10 * (1 - std::exp(-1.0)), 0.05) << "one time constant";
    model.Advance(0.32);
    EXPECT_NEAR(model.Output().Voltage, 10, 0.2) << "settled after 400 ms";
    EXPECT_GT(10 - model.Output().Voltage, 0) << "approached from below, not jumped";
}

// Switching off takes effect without any Advance. Switching back on starts from 0 V, and after 10
// ms the output is still well below the 10 V set-point.
TEST(ElectricalModel, OutputOffDropsAtOnceAndOnRampsFromZero) {
    ElectricalModel model = Settled(10, 5, 30, 100, true);
    model.SetOutput(false);
    EXPECT_EQ(model.Output().Voltage, 0);
    model.SetOutput(true);
    EXPECT_EQ(model.Output().Voltage, 0);
    model.Advance(0.01);
    EXPECT_GT(model.Output().Voltage, 0);
    EXPECT_LT(model.Output().Voltage, 5);
}

// 100 W exceeds the 50 W threshold for 3 s, longer than the 2 s needed, so the flag is set. After
// the drop to 1 W the flag is still set 1 s later but clear after 2.5 s. ForcedOn overrides the
// computed state, and Auto returns to it. A HotPowerW of zero never sets the flag, and a 10 s
// requirement is not met in 3 s.
TEST(ElectricalModel, OverTemperatureAfterSustainedPowerAndCoolDown) {
    ElectricalSettings settings;
    settings.HotPowerW = 50;
    settings.HotAfterS = 2;
    // 20 V into 4 ohm wants 5 A: exactly at the limit, 100 W.
    ElectricalModel model = Settled(20, 5, 30, 4, true, settings);
    // Settled() already ran 3 s above the threshold.
    EXPECT_TRUE(model.IsHot());

    model.SetLoad(400); // 20 V x 0.05 A = 1 W
    model.Advance(1.0);
    EXPECT_TRUE(model.IsHot()) << "still cooling";
    model.Advance(1.5);
    EXPECT_FALSE(model.IsHot());

    model.SetHotMode(HotMode::ForcedOn);
    EXPECT_TRUE(model.IsHot());
    model.SetHotMode(HotMode::Auto);
    EXPECT_FALSE(model.IsHot());

    ElectricalSettings never = settings;
    never.HotPowerW = 0;
    EXPECT_FALSE(Settled(20, 5, 30, 4, true, never).IsHot());
    settings.HotAfterS = 10;
    EXPECT_FALSE(Settled(20, 5, 30, 4, true, settings).IsHot()) << "3 s is not sustained enough";
}

// The set-points are tiny, so five noise counts are large against them. The readings must stay
// within the preset plus 0.005 V and never drop below zero. Over 200 samples at least one must
// differ from 2 mV.
TEST(ElectricalModel, NoiseStaysWithinItsCountsAndNeverGoesNegative) {
    ElectricalSettings settings;
    settings.NoiseCounts = 5;
    ElectricalModel model = Settled(0.002, 0.001, 30, 10, true, settings);
    bool varied = false;
    for (int i = 0; i < 200; ++i) {
        const Measurement m = model.Measure();
        EXPECT_GE(m.Voltage, 0);
        EXPECT_GE(m.Current, 0);
        EXPECT_LE(m.Voltage, 0.002 + 0.005 + 1e-9);
        varied = varied || std::abs(m.Voltage - 0.002) > 1e-6;
    }
    EXPECT_TRUE(varied);
    model.SetOutput(false);
    EXPECT_EQ(model.Measure().Voltage, 0) << "an output that is off reads exactly zero";
}

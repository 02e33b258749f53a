// The supply's output stage driving a resistive load: constant voltage or
// constant current, a first-order response to set-point changes, optional
// measurement noise and an over-temperature flag after sustained high power.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <cstdint>
#include <limits>
#include <random>

namespace ln::sim {

enum class HotMode { Auto, ForcedOn, ForcedOff };

struct ElectricalSettings {
    // Time constant of the output's response; a step settles to within 1% after
    // about 4.6 time constants, a few hundred milliseconds at the default.
    double SlewTimeConstantS = 0.08;
    // Uniform noise of +-NoiseCounts mV on the voltage and mA on the current.
    double NoiseCounts = 0;
    // Output power above which the supply heats up; 0 or less never heats.
    double HotPowerW = 0;
    // Seconds above HotPowerW before the flag is raised, and below it before it clears.
    double HotAfterS = 10;
};

// Regulation bits of the status reply's state byte, as the library names them.
enum : std::uint8_t {
    regOff = 0,
    regConstantVoltage = SUPPLYLINK_REGULATION_CV,
    regConstantCurrent = SUPPLYLINK_REGULATION_CC,
    regUnregulated = SUPPLYLINK_REGULATION_UNREGULATED,
};

struct Measurement {
    double Voltage = 0;
    double Current = 0;
};

class ElectricalModel {
public:
    static constexpr double kOpenCircuit = std::numeric_limits<double>::infinity();

    ElectricalModel(const ElectricalSettings& settings, unsigned seed);

    void SetOutput(bool on);
    void SetVoltagePreset(double volts) { voltagePreset_ = volts; }
    void SetCurrentPreset(double amperes) { currentPreset_ = amperes; }
    void SetVoltageMax(double volts) { voltageMax_ = volts; }
    // Ohms; 0 is a short circuit, kOpenCircuit no load. Negative or NaN is rejected
    // by the callers that take user input.
    void SetLoad(double ohms) { loadOhms_ = ohms; }
    void SetNoise(double counts) { settings_.NoiseCounts = counts; }
    void SetHotMode(HotMode mode) { hotMode_ = mode; }

    void Advance(double seconds);

    bool OutputOn() const { return outputOn_; }
    double Load() const { return loadOhms_; }
    const ElectricalSettings& Settings() const { return settings_; }
    HotMode GetHotMode() const { return hotMode_; }

    // What the output holds now, without noise.
    Measurement Output() const;
    // What the supply's meters read: the output plus noise, never negative.
    Measurement Measure();
    std::uint8_t RegulationMode() const;
    bool IsHot() const;

private:
    Measurement OutputFor(double voltageTarget, double currentTarget) const;
    void StepHeat(double seconds, double power);

    ElectricalSettings settings_;
    std::mt19937 random_;
    bool outputOn_ = false;
    double voltagePreset_ = 0;
    double currentPreset_ = 0;
    double voltageMax_ = 0;
    double loadOhms_ = 10;
    // The regulator's internal targets, which follow the set-points with a lag.
    double slewedVoltage_ = 0;
    double slewedCurrent_ = 0;
    HotMode hotMode_ = HotMode::Auto;
    bool hot_ = false;
    double aboveFor_ = 0;
    double belowFor_ = 0;
};

} // namespace ln::sim

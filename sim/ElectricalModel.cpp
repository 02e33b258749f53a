#include "sim/ElectricalModel.h"

#include <algorithm>
#include <cmath>

namespace ln::sim {

namespace {

// Long advances are integrated in small steps so that heating sees the output rise.
constexpr double kMaxStepS = 0.01;

} // namespace

ElectricalModel::ElectricalModel(const ElectricalSettings& settings, unsigned seed)
    : settings_(settings), random_(seed) {}

void ElectricalModel::SetOutput(bool on) {
    if (on == outputOn_)
        return;
    outputOn_ = on;
    // Switching off collapses the output at once; switching on ramps up from zero.
    slewedVoltage_ = 0;
    slewedCurrent_ = 0;
}

void ElectricalModel::Advance(double seconds) {
    if (!(seconds > 0))
        return;
    const double voltageTarget = outputOn_ ? std::min(voltagePreset_, voltageMax_) : 0.0;
    const double currentTarget = outputOn_ ? currentPreset_ : 0.0;
    while (seconds > 0) {
        const double step = std::min(seconds, kMaxStepS);
        seconds -= step;
        const double tau = settings_.SlewTimeConstantS;
        const double gain = tau > 0 ? 1.0 - std::exp(-step / tau) : 1.0;
        slewedVoltage_ += (voltageTarget - slewedVoltage_) * gain;
        slewedCurrent_ += (currentTarget - slewedCurrent_) * gain;
        const Measurement out = Output();
        StepHeat(step, out.Voltage * out.Current);
    }
}

void ElectricalModel::StepHeat(double seconds, double power) {
    if (settings_.HotPowerW <= 0)
        return;
    if (power > settings_.HotPowerW) {
        aboveFor_ += seconds;
        belowFor_ = 0;
        if (aboveFor_ >= settings_.HotAfterS)
            hot_ = true;
    } else {
        belowFor_ += seconds;
        aboveFor_ = 0;
        if (belowFor_ >= settings_.HotAfterS)
            hot_ = false;
    }
}

Measurement ElectricalModel::OutputFor(double voltageTarget, double currentTarget) const {
    Measurement out;
    if (!outputOn_)
        return out;
    voltageTarget = std::max(voltageTarget, 0.0);
    currentTarget = std::max(currentTarget, 0.0);
    if (std::isinf(loadOhms_)) {
        out.Voltage = voltageTarget;
    } else if (voltageTarget <= currentTarget * loadOhms_) {
        out.Voltage = voltageTarget;
        out.Current = voltageTarget / loadOhms_;
    } else {
        out.Current = currentTarget;
        out.Voltage = currentTarget * loadOhms_;
    }
    return out;
}

Measurement ElectricalModel::Output() const {
    return OutputFor(slewedVoltage_, slewedCurrent_);
}

Measurement ElectricalModel::Measure() {
    Measurement reading = Output();
    if (!outputOn_ || settings_.NoiseCounts <= 0)
        return reading;
    std::uniform_real_distribution<double> noise(-settings_.NoiseCounts, settings_.NoiseCounts);
    reading.Voltage = std::max(0.0, reading.Voltage + noise(random_) / 1000.0);
    reading.Current = std::max(0.0, reading.Current + noise(random_) / 1000.0);
    return reading;
}

std::uint8_t ElectricalModel::RegulationMode() const {
    if (!outputOn_)
        return regOff;
    if (voltagePreset_ > voltageMax_)
        return regUnregulated;
    // Decided on the set-points, not the lagging output, so the mode does not
    // flicker while the output settles.
    if (std::isinf(loadOhms_) || voltagePreset_ <= currentPreset_ * loadOhms_)
        return regConstantVoltage;
    return regConstantCurrent;
}

bool ElectricalModel::IsHot() const {
    switch (hotMode_) {
    case HotMode::ForcedOn:
        return true;
    case HotMode::ForcedOff:
        return false;
    case HotMode::Auto:
        break;
    }
    return hot_;
}

} // namespace ln::sim

#include "sim/SupplyDevice.h"

#include "common/Rounding.h"

#include <utility>

namespace ln::sim {

using namespace supplylink;

namespace {

std::int32_t ReadMilli(const Frame& frame) {
    const std::uint32_t raw =
        static_cast<std::uint32_t>(frame[3]) | (static_cast<std::uint32_t>(frame[4]) << 8) |
        (static_cast<std::uint32_t>(frame[5]) << 16) | (static_cast<std::uint32_t>(frame[6]) << 24);
    return static_cast<std::int32_t>(raw);
}

// Compared in whole millivolts/milliamperes, the unit the frames carry, so that a
// limit given as 30 V accepts exactly 30000 mV.
std::int64_t ToMilli(double value) {
    return ln::RoundHalfEven(value * 1000.0);
}

bool IsSettingCommand(std::uint8_t code) {
    switch (code) {
    case cmdCtrlMode:
    case cmdOutputState:
    case cmdVoltageMax:
    case cmdVoltagePreset:
    case cmdCurrentPreset:
    case cmdLocalKey:
        return true;
    default:
        return false;
    }
}

} // namespace

SupplyDevice::SupplyDevice(const SimModel& model, std::string version, std::uint8_t address,
                           const ElectricalSettings& electrical, unsigned seed)
    : model_(model), version_(std::move(version)), address_(address),
      electrical_(electrical, seed) {
    settings_.VoltageMax = model.MaxVoltage;
    settings_.CurrentPreset = model.MaxCurrent;
    electrical_.SetVoltageMax(settings_.VoltageMax);
    electrical_.SetCurrentPreset(settings_.CurrentPreset);
}

void SupplyDevice::SetForcedResult(std::uint8_t code, std::optional<std::uint8_t> result) {
    if (result)
        forced_[code] = *result;
    else
        forced_.erase(code);
}

HandledFrame SupplyDevice::Handle(const Frame& frame) {
    HandledFrame handled;
    if (frame[1] != address_) {
        handled.verdict = FrameVerdict::OtherAddress;
        return handled;
    }
    if (!IsValidFrame(frame.data(), frame.size())) {
        handled.reply = BuildResultReply(address_, resCheckError);
        return handled;
    }
    const std::uint8_t code = frame[2];
    if (const auto rule = forced_.find(code); rule != forced_.end()) {
        handled.forced = true;
        if (rule->second == resOperationCorrect && IsSettingCommand(code))
            ApplySetting(frame);
        handled.reply = BuildResultReply(address_, rule->second);
        return handled;
    }
    switch (code) {
    case cmdReadStatus:
        handled.reply = BuildStatusReply(address_, Status());
        break;
    case cmdReadModel:
        handled.reply = BuildModelReply(address_, model_.Name, version_);
        break;
    default:
        handled.reply = BuildResultReply(
            address_, IsSettingCommand(code) ? ApplySetting(frame)
                                             : static_cast<std::uint8_t>(resErrorCommand));
        break;
    }
    return handled;
}

std::uint8_t SupplyDevice::ApplySetting(const Frame& frame) {
    const std::uint8_t code = frame[2];
    // Releasing or taking PC control is always allowed: it is the way back.
    if (code != cmdCtrlMode && !settings_.PcControl)
        return resErrorInefficacyCommand;
    const std::uint8_t flag = frame[3];
    const std::int32_t milli = ReadMilli(frame);
    switch (code) {
    case cmdCtrlMode:
        if (flag > 1)
            return resErrorParam;
        settings_.PcControl = flag == 1;
        break;
    case cmdOutputState:
        if (flag > 1)
            return resErrorParam;
        electrical_.SetOutput(flag == 1);
        break;
    case cmdLocalKey:
        if (flag > 1)
            return resErrorParam;
        settings_.LocalKey = flag;
        break;
    case cmdVoltageMax:
        if (milli < 0 || milli > ToMilli(model_.MaxVoltage))
            return resErrorParam;
        settings_.VoltageMax = milli / 1000.0;
        electrical_.SetVoltageMax(settings_.VoltageMax);
        break;
    case cmdVoltagePreset:
        if (milli < 0 || milli > ToMilli(settings_.VoltageMax))
            return resErrorParam;
        settings_.VoltagePreset = milli / 1000.0;
        electrical_.SetVoltagePreset(settings_.VoltagePreset);
        break;
    case cmdCurrentPreset:
        if (milli < 0 || milli > ToMilli(model_.MaxCurrent))
            return resErrorParam;
        settings_.CurrentPreset = milli / 1000.0;
        electrical_.SetCurrentPreset(settings_.CurrentPreset);
        break;
    default:
        return resErrorCommand;
    }
    return resOperationCorrect;
}

StatusFields SupplyDevice::Status() {
    const Measurement reading = electrical_.Measure();
    StatusFields status;
    status.Current = reading.Current;
    status.Voltage = reading.Voltage;
    status.State = electrical_.RegulationMode();
    if (electrical_.OutputOn())
        status.State |= stateOutputOn;
    if (electrical_.IsHot())
        status.State |= stateOverTemperature;
    if (settings_.PcControl)
        status.State |= statePcControl;
    status.CurrentPreset = settings_.CurrentPreset;
    status.VoltageMax = settings_.VoltageMax;
    status.VoltagePreset = settings_.VoltagePreset;
    status.LocalKey = settings_.LocalKey;
    return status;
}

} // namespace ln::sim

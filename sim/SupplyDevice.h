// The supply's side of the frame protocol: which frames it accepts, what each
// command does to its settings and which reply it sends back.
//
// Result bytes of setting commands:
//   0x80 done; 0x90 checksum wrong; 0xA0 value out of range; 0xB0 unknown code;
//   0xC0 a setting other than PC control on/off while under panel control.
#pragma once

#include "link/SupplyFrame.h"
#include "sim/ElectricalModel.h"
#include "sim/ModelTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ln::sim {

struct DeviceSettings {
    bool PcControl = false;
    std::uint8_t LocalKey = 0;
    double VoltagePreset = 0;
    double CurrentPreset = 0;
    double VoltageMax = 0;
};

// Why a frame got no reply, or what it was, for the traffic log.
enum class FrameVerdict { Answered, OtherAddress };

struct HandledFrame {
    FrameVerdict verdict = FrameVerdict::Answered;
    supplylink::Frame reply{};
    bool forced = false; // the result byte came from a forced-result rule
};

class SupplyDevice {
public:
    SupplyDevice(const SimModel& model, std::string version, std::uint8_t address,
                 const ElectricalSettings& electrical, unsigned seed);

    // A received 26-byte frame. Frames for another address get no reply, whatever
    // their checksum; a wrong checksum cannot be trusted for its code, so any such
    // frame for this address is answered with a check-error result.
    HandledFrame Handle(const supplylink::Frame& frame);

    // Answer every frame with this code by a command result carrying `result`
    // instead of acting on it (a forced 0x80 still acts). nullopt removes the rule.
    void SetForcedResult(std::uint8_t code, std::optional<std::uint8_t> result);
    const std::map<std::uint8_t, std::uint8_t>& ForcedResults() const { return forced_; }

    void SetPcControl(bool on) { settings_.PcControl = on; }

    ElectricalModel& Electrical() { return electrical_; }
    const ElectricalModel& Electrical() const { return electrical_; }
    const DeviceSettings& Settings() const { return settings_; }
    const SimModel& Model() const { return model_; }
    const std::string& Version() const { return version_; }
    std::uint8_t Address() const { return address_; }

    // The status reply as it would be sent now.
    supplylink::StatusFields Status();

private:
    std::uint8_t ApplySetting(const supplylink::Frame& frame);

    SimModel model_;
    std::string version_;
    std::uint8_t address_;
    DeviceSettings settings_;
    ElectricalModel electrical_;
    std::map<std::uint8_t, std::uint8_t> forced_;
};

} // namespace ln::sim

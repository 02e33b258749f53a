// The supply's status reply, decoded once for every front end: the panel's
// displays and lamps, the SCPI server's readings, the command-line tool, a
// bridge publishing readings. The raw out parameters of GetPowerDatas carry
// codes (a state byte, a control mode, a regulation code) that each front end
// used to test on its own; here they become plain fields.
#pragma once

#include "SupplyLinkProj/supplylink.h"
#include "linkhost/SupplyLinkHost.h"

#include <cstdint>

namespace ln::core {

// How the output regulates (the status reply's RegModel).
enum class Regulation : std::int32_t {
    None = 0, // output off, or a code the supply does not define
    ConstantVoltage = SUPPLYLINK_REGULATION_CV,
    ConstantCurrent = SUPPLYLINK_REGULATION_CC,
    Unregulated = SUPPLYLINK_REGULATION_UNREGULATED,
};

// "CV", "CC", "UR", or "" for None: the short names the supply's front shows.
const char* RegulationShortName(Regulation regulation);

// GetPowerDatas' out parameters as the link hands them over.
struct RawStatus {
    double current = 0;
    double currentPreset = 0;
    double voltage = 0;
    double voltagePreset = 0;
    double voltageMax = 0;
    std::int32_t outState = 0;
    std::int32_t outModel = 0; // not written by the link; kept for the call's shape
    std::int32_t ctrlModel = 0;
    std::int32_t highTemp = 0;
    std::int32_t localKey = 0;
    std::int32_t regModel = 0;
};

struct SupplyStatus {
    double voltage = 0;       // measured, V
    double current = 0;       // measured, A
    double voltagePreset = 0; // set-point, V
    double currentPreset = 0; // set-point, A
    double voltageLimit = 0;  // the supply's voltage upper limit, V
    bool outputOn = false;
    bool pcControl = false; // settings are taken only under PC control
    bool localKey = false;  // the front panel's keys are enabled
    bool overTemperature = false;
    Regulation regulation = Regulation::None;
};

SupplyStatus DecodeStatus(const RawStatus& raw);

// The last status reply of `link` (after SUPPLYLINK_REPLY_STATUS), decoded.
// Throws SupplyLinkError from the link.
SupplyStatus ReadStatus(ISupplyLinkHost& link);

} // namespace ln::core

#include "core/SupplyStatus.h"

namespace ln::core {

const char* RegulationShortName(Regulation regulation) {
    switch (regulation) {
    case Regulation::ConstantVoltage:
        return "CV";
    case Regulation::ConstantCurrent:
        return "CC";
    case Regulation::Unregulated:
        return "UR";
    case Regulation::None:
        break;
    }
    return "";
}

SupplyStatus DecodeStatus(const RawStatus& raw) {
    SupplyStatus status;
    status.voltage = raw.voltage;
    status.current = raw.current;
    status.voltagePreset = raw.voltagePreset;
    status.currentPreset = raw.currentPreset;
    status.voltageLimit = raw.voltageMax;
    // The state byte's other bits are not the output's.
    status.outputOn = (raw.outState & 0xFF) != 0;
    // 1 is PC control; the supply reports nothing else as such.
    status.pcControl = raw.ctrlModel == 1;
    status.localKey = raw.localKey != 0;
    status.overTemperature = raw.highTemp != 0;
    switch (raw.regModel) {
    case SUPPLYLINK_REGULATION_CV:
    case SUPPLYLINK_REGULATION_CC:
    case SUPPLYLINK_REGULATION_UNREGULATED:
        status.regulation = static_cast<Regulation>(raw.regModel);
        break;
    default:
        status.regulation = Regulation::None;
        break;
    }
    return status;
}

SupplyStatus ReadStatus(ISupplyLinkHost& link) {
    RawStatus raw;
    link.GetPowerDatas(raw.current, raw.currentPreset, raw.voltage, raw.voltagePreset,
                       raw.voltageMax, raw.outState, raw.outModel, raw.ctrlModel, raw.highTemp,
                       raw.localKey, raw.regModel);
    return DecodeStatus(raw);
}

} // namespace ln::core

#include "panel/ConfigSysFlow.h"

#include "common/LineSpeed.h"
#include "common/NumericField.h"
#include "common/Rounding.h"
#include "panel/PowerTypes.h"

#include <algorithm>
#include <stdexcept>

namespace ln {

namespace {

// The port text is "COM" and a number; its fourth and fifth characters are the number.
std::uint8_t PortIndexFrom(const std::string& portText) {
    const std::string digits = portText.size() > 3 ? portText.substr(3, 2) : std::string();
    return static_cast<std::uint8_t>(TextToInt(digits) - 1);
}

// Takes what the dialog confirmed, in the link's order; the first failure
// stops there, and Config.dat is written only when everything before it held.
void Confirm(PanelModel& model, TConfigRecord& config, const TConfigDialogValues& values,
             double ceiling, const std::string& configFile) {
    // The line speed is checked before anything is taken: a rate the serial
    // layer refuses would be saved and stop the next start, and the port must
    // reopen at the speed it had.
    std::int32_t baud = 0;
    try {
        baud = LineSpeedFromText(values.BaudText);
    } catch (const std::invalid_argument& e) {
        model.ShowMessage(e.what());
        return;
    }
    try {
        config.PortIndex = PortIndexFrom(values.PortText);
        if (model.Link() != nullptr)
            model.Link()->SetCommPort(config.PortIndex + 1);
        config.SupplyAddress = static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(RoundHalfEven(values.Address), 0, 255));
        config.BaudRate = baud;
        model.SetLineSpeed(config.BaudRate);
        if (model.Link() != nullptr)
            model.Link()->SetCommStart();
    } catch (const std::invalid_argument& e) { // a port text not written by the program
        model.ShowMessage(e.what());
        return;
    } catch (const SupplyLinkError& e) {
        model.ShowMessage(e.what());
        return;
    }
    model.SetKnobSteps(KnobId::Voltage, values.VoltageSteps);
    model.SetKnobSteps(KnobId::Current, values.CurrentSteps);
    config.VoltageSteps = values.VoltageSteps;
    config.CurrentSteps = values.CurrentSteps;
    model.SetVoltageLimit(std::clamp(values.MaxVoltage, kMinMaxVoltage, ceiling));
    config.ReloadLastParam = values.ReloadLastParam ? 1 : 0;
    try {
        SaveConfig(configFile, config);
    } catch (const std::exception& e) {
        model.ShowMessage(e.what());
    }
    const double limit = model.VoltageLimit;
    model.SendBatch(2, [limit](ISupplyLinkHost& link) {
        link.SetPowerCtrlMode(0, 1);
        link.SetPowerVoltageMax(1, limit);
    });
}

} // namespace

double MaxVoltageCeiling(const PanelModel& model) {
    const TPowerType* type =
        model.ModelName.empty() ? nullptr : FindPowerType(model.PowerTypes, model.ModelName);
    return type != nullptr ? std::max(type->MaxVoltage, kMinMaxVoltage) : kMaxMaxVoltage;
}

void RunConfigDialog(PanelModel& model, TConfigRecord& config, IConfigDialog& dialog,
                     IPollTimer& timer, const std::string& configFile) {
    timer.SetPolling(false);
    try {
        if (model.Link() != nullptr)
            model.Link()->SetCommStop();
    } catch (const SupplyLinkError& e) {
        model.ShowMessage(e.what());
    }
    model.SetLamp(LampId::RX, false);

    TConfigDialogValues values;
    values.Address = config.SupplyAddress;
    values.BaudText = std::to_string(config.BaudRate);
    values.PortText = "COM" + std::to_string(config.PortIndex + 1);
    values.VoltageSteps = model.Knob(KnobId::Voltage).Steps;
    values.CurrentSteps = model.Knob(KnobId::Current).Steps;
    const double ceiling = MaxVoltageCeiling(model);
    const double maxVoltage = model.ModelName.empty() ? kMinMaxVoltage : model.VoltageLimit;
    values.MaxVoltageCeiling = ceiling;
    values.MaxVoltage = std::clamp(maxVoltage, kMinMaxVoltage, ceiling);
    values.ReloadLastParam = config.ReloadLastParam != 0;

    if (dialog.Execute(values))
        Confirm(model, config, values, ceiling, configFile);

    model.SetLamp(LampId::RX, true);
    try {
        model.SearchForSupply(config.SupplyAddress);
    } catch (const SupplyLinkError& e) {
        model.ShowMessage(e.what());
    }
    timer.SetPolling(true);
}

} // namespace ln

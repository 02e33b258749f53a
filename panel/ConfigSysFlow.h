// The Config button's sequence without widgets: stop polling and the port,
// fill the dialog, show it, take what was confirmed, and restart the search
// for the supply and polling whether the dialog was confirmed or not.
#pragma once

#include "panel/ConfigFile.h"
#include "panel/PanelModel.h"

#include <string>

namespace ln {

constexpr double kMinMaxVoltage = 1.0;
// The maximum voltage's ceiling while no model is known.
constexpr double kMaxMaxVoltage = 50.0;

// What the configuration dialog shows and gives back.
struct TConfigDialogValues {
    std::string PortText; // "COM" + port number; hidden from the user
    std::string BaudText; // free text
    double Address = 0;   // 0 to 255
    KnobSteps VoltageSteps;
    KnobSteps CurrentSteps;
    double MaxVoltage = 1.0; // kept within kMinMaxVoltage and MaxVoltageCeiling
    // The highest maximum voltage the field takes (shown, not given back).
    double MaxVoltageCeiling = kMaxMaxVoltage;
    bool ReloadLastParam = false;
};

// The recognised model's maximum voltage, else kMaxMaxVoltage: a dialog that
// stopped below the model's maximum would cap the supply when confirmed unchanged.
double MaxVoltageCeiling(const PanelModel& model);

// Shows the dialog modally with values; true when closed with OK, values then
// holding what the user confirmed.
class IConfigDialog {
public:
    virtual ~IConfigDialog() = default;
    virtual bool Execute(TConfigDialogValues& values) = 0;
};

// The poll timer, on or off.
class IPollTimer {
public:
    virtual ~IPollTimer() = default;
    virtual void SetPolling(bool on) = 0;
};

// tbConfigClick. config is the main window's copy of Config.dat, saved as
// configFile when confirmed. Problems are shown through the model's view.
void RunConfigDialog(PanelModel& model, TConfigRecord& config, IConfigDialog& dialog,
                     IPollTimer& timer, const std::string& configFile);

} // namespace ln

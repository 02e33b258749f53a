// The index plans of the program's windows, keyed by the objectNames the windows
// give their widgets. Chart widgets take their texts through the property names
// declared in plots/ChartTextProperties.h.
#pragma once

#include "language/LanguagePlan.h"

namespace ln {

const LanguagePlan& MainWindowLanguagePlan();        // TFormMain
const LanguagePlan& ConfigSysLanguagePlan();         // TFormConfigSys
const LanguagePlan& FastKeyLanguagePlan();           // TFormFastKey
const LanguagePlan& FixedSelectLanguagePlan();       // TFormFixedSelect
const LanguagePlan& AboutLanguagePlan();             // TFormAbout
const LanguagePlan& VoltageLargeChartLanguagePlan(); // TFormVoltageLargeChart
const LanguagePlan& CurrentLargeChartLanguagePlan(); // TFormCurrentLargeChart
const LanguagePlan& ScanVoltageLanguagePlan();       // TFormScanVoltage
const LanguagePlan& ProgramChartLanguagePlan();      // TFormProgramChart

} // namespace ln

// The index plans of the program's windows, keyed by the objectNames the windows
// give their widgets. The chart widgets take their chart title through the
// "title" slot and expose QString properties for the rest:
//   channel0Title, channel1Title                        channel titles
//   legendTitleText, legendMaxText, legendMinText, legendMeanText   legend columns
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

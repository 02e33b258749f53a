// The index plans of the program's windows, keyed by the objectNames the windows
// give their widgets. Chart widgets take their texts through the property names
// declared in language/ChartTextProperties.h.
#pragma once

#include "language/LanguagePlan.h"

namespace ln {

// The table's texts: the original 120, which every usable table holds, and the
// texts that follow them. A table that ends before one of those leaves that
// text as built.
inline constexpr int kOriginalTextCount = 120;
inline constexpr int kLanguageTextCount = 127;
inline constexpr int kTextSeconds = 120;        // "s", the time axes' unit
inline constexpr int kTextVolts = 121;          // "V"
inline constexpr int kTextAmperes = 122;        // "A"
inline constexpr int kTextCsvFilter = 123;      // "CSV of the points", a save-dialog filter
inline constexpr int kTextRecordReadings = 124; // "Record readings...", the recorder's entries
inline constexpr int kTextBack = 125;           // the help window's "Back"
inline constexpr int kTextForward = 126;        // and "Forward"

const LanguagePlan& MainWindowLanguagePlan();        // TFormMain
const LanguagePlan& ConfigSysLanguagePlan();         // TFormConfigSys
const LanguagePlan& FastKeyLanguagePlan();           // TFormFastKey
const LanguagePlan& FixedSelectLanguagePlan();       // TFormFixedSelect
const LanguagePlan& AboutLanguagePlan();             // TFormAbout
const LanguagePlan& HelpLanguagePlan();              // THelpWindow
const LanguagePlan& VoltageLargeChartLanguagePlan(); // TFormVoltageLargeChart
const LanguagePlan& CurrentLargeChartLanguagePlan(); // TFormCurrentLargeChart
const LanguagePlan& ScanVoltageLanguagePlan();       // TFormScanVoltage
const LanguagePlan& ProgramChartLanguagePlan();      // TFormProgramChart

} // namespace ln

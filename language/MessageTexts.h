// The main window's message set: status-bar texts, result messages and the step
// grids' column titles. Built-in English first; translated when a language table
// is loaded; reset to English by the output switch. Texts are UTF-8.
#pragma once

#include <string>

namespace ln {

class TLoadSource;

struct TMessageTexts {
    std::string NotPcControl;           // 38 "Not PC control mode!"
    std::string PowerModelError;        // 39 "Power Model error!"
    std::string NotAvailableValue;      // 40 "Not available value"
    std::string CheckError;             // 41 "Check error!"
    std::string ErrorParam;             // 42 "Error Param"
    std::string ErrorCommand;           // 43 "Error Command"
    std::string ErrorInefficacyCommand; // 44 "Error Inefficacy Command"
    std::string OperationCorrect;       // 45 "Operation Correct"
    std::string CannotEdit;             // 46 "Can not be edit!"
    std::string PresetTitle;            // 47 "Preset(V)"
    std::string DelayTitle;             // 48 "Delay(S)"
    std::string MaxTitle;               // 49 "Max(A)"
    std::string MinTitle;               // 50 "Min(A)"
    std::string RealTitle;              // 51 "Real(A)"
    std::string StepTitle;              // 24 "Step"
    std::string VoltageTitle;           // 5  "Voltage(V)"
    std::string CurrentTitle;           // 6  "Current(A)"
    std::string TimeTitle;              // 52 "Time"
    std::string UnitTitle;              // 53 "Unit"
    std::string ModelPrefix;            // 54 " Model "
    std::string CommSuccessful;         // 55 "Communication Successful"
    std::string CommWaiting;            // 56 "Communication Waiting"
};

// Every member to its built-in English text. The output switch calls this each time
// it is operated, so from then on the messages stay English.
void SetEnglishMessageTexts(TMessageTexts& texts);

// English first, then, when table is loaded, each member from its index. table may
// be null (the table could not be built); then the texts stay English. A table too
// short for an index raises ListIndexError with the members before it translated.
void InitMessageTexts(TMessageTexts& texts, const TLoadSource* table);

} // namespace ln

#include "language/MessageTexts.h"

#include "language/LoadSource.h"

namespace ln {

namespace {

struct MessageText {
    int index;
    std::string TMessageTexts::*member;
    const char* english;
};

// In the order the table assigns them, so a short table stops at the same member.
const MessageText kMessageSet[] = {
    {38, &TMessageTexts::NotPcControl, "Not PC control mode!"},
    {39, &TMessageTexts::PowerModelError, "Power Model error!"},
    {40, &TMessageTexts::NotAvailableValue, "Not available value"},
    {41, &TMessageTexts::CheckError, "Check error!"},
    {42, &TMessageTexts::ErrorParam, "Error Param"},
    {43, &TMessageTexts::ErrorCommand, "Error Command"},
    {44, &TMessageTexts::ErrorInefficacyCommand, "Error Inefficacy Command"},
    {45, &TMessageTexts::OperationCorrect, "Operation Correct"},
    {46, &TMessageTexts::CannotEdit, "Can not be edit!"},
    {47, &TMessageTexts::PresetTitle, "Preset(V)"},
    {48, &TMessageTexts::DelayTitle, "Delay(S)"},
    {49, &TMessageTexts::MaxTitle, "Max(A)"},
    {50, &TMessageTexts::MinTitle, "Min(A)"},
    {51, &TMessageTexts::RealTitle, "Real(A)"},
    {24, &TMessageTexts::StepTitle, "Step"},
    {5, &TMessageTexts::VoltageTitle, "Voltage(V)"},
    {6, &TMessageTexts::CurrentTitle, "Current(A)"},
    {52, &TMessageTexts::TimeTitle, "Time"},
    {53, &TMessageTexts::UnitTitle, "Unit"},
    {54, &TMessageTexts::ModelPrefix, " Model "},
    {55, &TMessageTexts::CommSuccessful, "Communication Successful"},
    {56, &TMessageTexts::CommWaiting, "Communication Waiting"},
};

} // namespace

void SetEnglishMessageTexts(TMessageTexts& texts) {
    for (const auto& entry : kMessageSet)
        texts.*entry.member = entry.english;
}

void InitMessageTexts(TMessageTexts& texts, const TLoadSource* table) {
    SetEnglishMessageTexts(texts);
    if (table == nullptr || !table->Loaded())
        return;
    for (const auto& entry : kMessageSet)
        texts.*entry.member = table->GetDisplayText(entry.index);
}

} // namespace ln

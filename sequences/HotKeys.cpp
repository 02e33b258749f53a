#include "sequences/HotKeys.h"

#include "common/NumberText.h"

namespace ln {

HotKeyEditorModel::HotKeyEditorModel() = default;

void HotKeyEditorModel::Limit(NumericFieldValue& field, double maximum) {
    // Before any model or status the limit is 0, and then nothing is limited.
    if (maximum != 0)
        field.SetRange(0, maximum);
    else
        field.ClearRange();
}

void HotKeyEditorModel::SetHotKeyRanges(int voltageDecimals, int currentDecimals, double maxVoltage,
                                        double maxCurrent) {
    voltage_.SetDecimals(voltageDecimals);
    current_.SetDecimals(currentDecimals);
    Limit(voltage_, maxVoltage);
    Limit(current_, maxCurrent);
}

void HotKeyEditorModel::SetVoltageMaximum(double maximum) {
    Limit(voltage_, maximum);
}

HotKeyPad::HotKeyPad(ICommandPanel& panel, TParameterSet& parameters)
    : panel_(panel), parameters_(parameters) {}

void HotKeyPad::Click(int tag) {
    if (tag < 0 || tag >= kHotKeyCount)
        return;
    if (!panel_.PcControlGuard())
        return;
    if (tag == pressed_)
        return;
    const THotKeyPreset preset = parameters_.Settings.HotKeyTable[tag];
    panel_.SendBatch(2, [preset](ISupplyLinkHost& link) {
        link.SetPowerVoltagePreset(0, preset.Voltage);
        link.SetPowerCurrentPreset(1, preset.Current);
    });
}

bool HotKeyPad::MouseUp(int tag, bool rightButton) {
    last_ = tag;
    return rightButton;
}

void HotKeyPad::Press(int tag) {
    pressed_ = tag;
}

const std::string& HotKeyPad::Caption(int tag) const {
    return parameters_.HotKeyCaptions.at(static_cast<std::size_t>(tag));
}

void HotKeyPad::MenuItemFastKeyClick(IHotKeyEditor& editor, HotKeyEditorModel& fields) {
    if (last_ < 0 || last_ >= kHotKeyCount)
        return;
    const std::string& caption = Caption(last_);
    const std::size_t slash = caption.find('/');
    fields.Voltage().SetValue(0);
    fields.Current().SetValue(0);
    if (slash != std::string::npos) {
        // A caption that does not read as numbers (edited by hand in a file)
        // opens at 0 rather than locking the user out of this preset.
        try {
            fields.Voltage().SetText(caption.substr(0, slash));
        } catch (const InvalidNumberError&) {
        }
        try {
            fields.Current().SetText(caption.substr(slash + 1));
        } catch (const InvalidNumberError&) {
        }
    }
    if (!editor.Execute(fields))
        return;
    parameters_.HotKeyCaptions[last_] = fields.Voltage().Text() + "/" + fields.Current().Text();
    parameters_.Settings.HotKeyTable[last_] = {fields.Voltage().Value(), fields.Current().Value()};
}

} // namespace ln

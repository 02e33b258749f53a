// The ten hot-key presets of the QuickSet page: clicking applies a stored
// voltage/current pair with one two-step batch, the popup menu edits a pair
// and its caption. The presets live in the settings block and the captions
// beside it, as a parameter file carries them.
#pragma once

#include "common/NumericField.h"
#include "sequences/CommandPanel.h"
#include "sequences/ParameterFile.h"

#include <string>

namespace ln {

// The editor's two fields: 3 decimals until a model is known, then 2; upper
// limits from the model and the voltage limit, none while a limit is 0.
class HotKeyEditorModel {
public:
    HotKeyEditorModel();

    NumericFieldValue& Voltage() { return voltage_; }
    NumericFieldValue& Current() { return current_; }

    void SetHotKeyRanges(int voltageDecimals, int currentDecimals, double maxVoltage,
                         double maxCurrent);
    void SetVoltageMaximum(double maximum);

private:
    static void Limit(NumericFieldValue& field, double maximum);

    NumericFieldValue voltage_{"V", 3};
    NumericFieldValue current_{"A", 3};
};

// Opens the editor modally with the fields filled; true when closed with OK.
class IHotKeyEditor {
public:
    virtual ~IHotKeyEditor() = default;
    virtual bool Execute(HotKeyEditorModel& fields) = 0;
};

class HotKeyPad {
public:
    static constexpr int kNone = -1;

    HotKeyPad(ICommandPanel& panel, TParameterSet& parameters);

    // tbFastKey1Click: the left button clicked the button with this Tag.
    void Click(int tag);
    // tbFastKey1MouseUp, any button; true when the popup menu is to open.
    bool MouseUp(int tag, bool rightButton);
    // After a left click the clicked button becomes the group's pressed one.
    void Press(int tag);
    int PressedButton() const { return pressed_; }
    int LastHotKeyButton() const { return last_; }

    const std::string& Caption(int tag) const;

    // MenuItemFastKeyClick on the button last released.
    void MenuItemFastKeyClick(IHotKeyEditor& editor, HotKeyEditorModel& fields);

private:
    ICommandPanel& panel_;
    TParameterSet& parameters_;
    int pressed_ = kNone;
    int last_ = kNone;
};

} // namespace ln

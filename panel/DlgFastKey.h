// TFormFastKey: the hot-key editor, a voltage and a current field and "Ok".
// Closing the window any other way counts as cancel.
#pragma once

#include "sequences/HotKeys.h"

#include <QDialog>

namespace ln {

class NumericField;

class TFormFastKey : public QDialog, public IHotKeyEditor {
    Q_OBJECT
public:
    explicit TFormFastKey(QWidget* parent = nullptr);

    bool Execute(HotKeyEditorModel& fields) override;
    void accept() override;

    NumericField* VoltageField() const { return iAnalogOutput1; }
    NumericField* CurrentField() const { return iAnalogOutput2; }

private:
    NumericField* iAnalogOutput1 = nullptr;
    NumericField* iAnalogOutput2 = nullptr;
};

} // namespace ln

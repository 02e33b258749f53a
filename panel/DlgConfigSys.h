// TFormConfigSys: the configuration dialog (line speed, address, the knobs'
// step sizes, maximum voltage, reload choice). It only shows and collects the
// values; the Config button's sequence lives in ConfigSysFlow.
#pragma once

#include "panel/ConfigSysFlow.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace ln {

class NumericField;

class TFormConfigSys : public QDialog, public IConfigDialog {
    Q_OBJECT
public:
    explicit TFormConfigSys(QWidget* parent = nullptr);

    // Fills the controls, shows the dialog modally, reads them back on OK.
    bool Execute(TConfigDialogValues& values) override;
    void Fill(const TConfigDialogValues& values);
    TConfigDialogValues Values() const;

    void accept() override;

private:
    QComboBox* TeThemeComboBoxComm = nullptr;
    QComboBox* TeThemeComboBoxRaudRate = nullptr;
    QSpinBox* TeThemeSpinEditAddress = nullptr;
    NumericField* iAnalogOutputKA1 = nullptr;
    NumericField* iAnalogOutputKP1 = nullptr;
    NumericField* iAnalogOutputMW1 = nullptr;
    NumericField* iAnalogOutputKA2 = nullptr;
    NumericField* iAnalogOutputKP2 = nullptr;
    NumericField* iAnalogOutputMW2 = nullptr;
    NumericField* iAnalogOutputMaxVol = nullptr;
    QCheckBox* TeThemeCheckBoxLastParam = nullptr;
};

} // namespace ln

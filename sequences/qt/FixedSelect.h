// TFormFixedSelect: asks for the one value a fill writes into the selected cells.
#pragma once

#include <QDialog>

#include <optional>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace ln {

class TFormFixedSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFormFixedSelect(QWidget* parent = nullptr);

    // Opens with the value 1 shown with `decimals` decimals; the value entered
    // when the user chose "Ok", nothing when the dialog was closed otherwise.
    std::optional<double> AskFillValue(int decimals);

    QDoubleSpinBox* Entry() const { return iAnalogOutputFixed; }
    QPushButton* OkButton() const { return tbClose; }

private:
    QLabel* StaticText7 = nullptr;
    QDoubleSpinBox* iAnalogOutputFixed = nullptr;
    QPushButton* tbClose = nullptr;
};

} // namespace ln

#include "panel/widgets/NumericField.h"

#include "common/NumberText.h"
#include "ui/MessageService.h"

namespace ln {

NumericField::NumericField(const QString& unit, int decimals, QWidget* parent)
    : QLineEdit(parent), field_(unit.toStdString(), decimals) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShowValue();
    connect(this, &QLineEdit::editingFinished, this, [this] { Commit(); });
}

void NumericField::SetField(const NumericFieldValue& field) {
    field_ = field;
    ShowValue();
}

void NumericField::SetValue(double value) {
    field_.SetValue(value);
    ShowValue();
}

bool NumericField::Commit() {
    const QString typed = text();
    if (typed == QString::fromStdString(field_.Text()))
        return true;
    try {
        field_.SetText(typed.toStdString());
        ShowValue();
        return true;
    } catch (const InvalidNumberError& e) {
        ShowValue();
        ShowMessageBox(this, QString::fromStdString(e.what()));
        return false;
    }
}

void NumericField::ShowValue() {
    setText(QString::fromStdString(field_.Text()));
}

} // namespace ln

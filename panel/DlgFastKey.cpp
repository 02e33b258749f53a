#include "panel/DlgFastKey.h"

#include "panel/widgets/NumericField.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace ln {

TFormFastKey::TFormFastKey(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormFastKey"));
    setWindowTitle(QStringLiteral("HotKey"));
    setModal(true);

    auto* voltageLabel = new QLabel(QStringLiteral("Voltage"), this);
    voltageLabel->setObjectName(QStringLiteral("StaticText7"));
    auto* currentLabel = new QLabel(QStringLiteral("Current"), this);
    currentLabel->setObjectName(QStringLiteral("StaticText1"));
    iAnalogOutput1 = new NumericField(QStringLiteral("V"), 3, this);
    iAnalogOutput1->setObjectName(QStringLiteral("iAnalogOutput1"));
    iAnalogOutput2 = new NumericField(QStringLiteral("A"), 3, this);
    iAnalogOutput2->setObjectName(QStringLiteral("iAnalogOutput2"));
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("tbOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(voltageLabel, 0, 0);
    grid->addWidget(iAnalogOutput1, 0, 1);
    grid->addWidget(currentLabel, 1, 0);
    grid->addWidget(iAnalogOutput2, 1, 1);
    grid->addWidget(ok, 2, 1, Qt::AlignRight);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormFastKey::accept() {
    if (iAnalogOutput1->Commit() && iAnalogOutput2->Commit())
        QDialog::accept();
}

bool TFormFastKey::Execute(HotKeyEditorModel& fields) {
    iAnalogOutput1->SetField(fields.Voltage());
    iAnalogOutput2->SetField(fields.Current());
    iAnalogOutput1->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    fields.Voltage() = iAnalogOutput1->Field();
    fields.Current() = iAnalogOutput2->Field();
    return true;
}

} // namespace ln

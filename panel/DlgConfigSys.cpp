#include "panel/DlgConfigSys.h"

#include "language/NamedWidget.h"
#include "panel/widgets/NumericField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ln {

namespace {

struct StepFields {
    NumericField* arrow;
    NumericField* page;
    NumericField* wheel;
};

QGroupBox* StepGroup(QWidget* parent, const char* groupName, const char* title, const char* unit,
                     const char* const names[3], const char* const labelNames[3], StepFields& out) {
    auto* group = Named(new QGroupBox(QString::fromLatin1(title), parent), groupName);
    auto* grid = new QGridLayout(group);
    const char* const captions[3] = {"Key--Arrow", "Key--Page", "Mouse--wheel"};
    NumericField** fields[3] = {&out.arrow, &out.page, &out.wheel};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(Named(new QLabel(QString::fromLatin1(captions[i]), group), labelNames[i]),
                        i, 0);
        *fields[i] = Named(new NumericField(QString::fromLatin1(unit), 2, group), names[i]);
        grid->addWidget(*fields[i], i, 1);
    }
    return group;
}

} // namespace

TFormConfigSys::TFormConfigSys(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormConfigSys"));
    setWindowTitle(QStringLiteral("Config"));
    setModal(true);

    auto* comm = Named(new QGroupBox(QStringLiteral("Comm"), this), "GroupBox1");
    auto* commGrid = new QGridLayout(comm);
    auto* portLabel = Named(new QLabel(QStringLiteral("CommPort"), comm), "Label1");
    TeThemeComboBoxComm = Named(new QComboBox(comm), "TeThemeComboBoxComm");
    TeThemeComboBoxComm->setEditable(true);
    // The port is found by the search; the field only carries its number.
    portLabel->hide();
    TeThemeComboBoxComm->hide();
    TeThemeComboBoxRaudRate = Named(new QComboBox(comm), "TeThemeComboBoxRaudRate");
    TeThemeComboBoxRaudRate->setEditable(true);
    TeThemeComboBoxRaudRate->setInsertPolicy(QComboBox::NoInsert);
    TeThemeComboBoxRaudRate->addItems({"4800", "9600", "19200", "38400"});
    TeThemeSpinEditAddress = Named(new QSpinBox(comm), "TeThemeSpinEditAddress");
    TeThemeSpinEditAddress->setRange(0, 255);
    commGrid->addWidget(portLabel, 0, 0);
    commGrid->addWidget(TeThemeComboBoxComm, 0, 1);
    commGrid->addWidget(Named(new QLabel(QStringLiteral("BaudRate"), comm), "Label2"), 1, 0);
    commGrid->addWidget(TeThemeComboBoxRaudRate, 1, 1);
    commGrid->addWidget(Named(new QLabel(QStringLiteral("Address"), comm), "Label3"), 2, 0);
    commGrid->addWidget(TeThemeSpinEditAddress, 2, 1);

    StepFields voltage{}, current{};
    const char* const voltageNames[3] = {"iAnalogOutputKA1", "iAnalogOutputKP1",
                                         "iAnalogOutputMW1"};
    const char* const voltageLabels[3] = {"StaticText1", "StaticText2", "StaticText3"};
    const char* const currentNames[3] = {"iAnalogOutputKA2", "iAnalogOutputKP2",
                                         "iAnalogOutputMW2"};
    const char* const currentLabels[3] = {"StaticText4", "StaticText5", "StaticText6"};
    QGroupBox* voltageGroup =
        StepGroup(this, "GroupBox3", "VoltageStep", "V", voltageNames, voltageLabels, voltage);
    QGroupBox* currentGroup =
        StepGroup(this, "GroupBox2", "CurrentStep", "A", currentNames, currentLabels, current);
    iAnalogOutputKA1 = voltage.arrow;
    iAnalogOutputKP1 = voltage.page;
    iAnalogOutputMW1 = voltage.wheel;
    iAnalogOutputKA2 = current.arrow;
    iAnalogOutputKP2 = current.page;
    iAnalogOutputMW2 = current.wheel;

    auto* maxGroup = Named(new QGroupBox(QStringLiteral("Max voltage"), this), "GroupBox4");
    auto* maxRow = new QHBoxLayout(maxGroup);
    iAnalogOutputMaxVol =
        Named(new NumericField(QStringLiteral("V"), 2, maxGroup), "iAnalogOutputMaxVol");
    NumericFieldValue maxVoltage("V", 2);
    maxVoltage.SetRange(kMinMaxVoltage, kMaxMaxVoltage);
    iAnalogOutputMaxVol->SetField(maxVoltage);
    maxRow->addWidget(iAnalogOutputMaxVol);

    TeThemeCheckBoxLastParam = Named(new QCheckBox(QStringLiteral("Reload last parameter"), this),
                                     "TeThemeCheckBoxLastParam");

    auto* ok = Named(new QPushButton(QStringLiteral("Ok"), this), "TeThemeButton2");
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "TeThemeButton1");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(comm, 0, 0);
    grid->addWidget(maxGroup, 1, 0);
    grid->addWidget(voltageGroup, 0, 1);
    grid->addWidget(currentGroup, 1, 1);
    grid->addWidget(TeThemeCheckBoxLastParam, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormConfigSys::Fill(const TConfigDialogValues& values) {
    TeThemeComboBoxComm->setEditText(QString::fromStdString(values.PortText));
    TeThemeComboBoxRaudRate->setEditText(QString::fromStdString(values.BaudText));
    TeThemeSpinEditAddress->setValue(static_cast<int>(values.Address));
    iAnalogOutputKA1->SetValue(values.VoltageSteps.Arrow);
    iAnalogOutputKP1->SetValue(values.VoltageSteps.Page);
    iAnalogOutputMW1->SetValue(values.VoltageSteps.Wheel);
    iAnalogOutputKA2->SetValue(values.CurrentSteps.Arrow);
    iAnalogOutputKP2->SetValue(values.CurrentSteps.Page);
    iAnalogOutputMW2->SetValue(values.CurrentSteps.Wheel);
    NumericFieldValue maxVoltage = iAnalogOutputMaxVol->Field();
    maxVoltage.SetRange(kMinMaxVoltage, values.MaxVoltageCeiling);
    iAnalogOutputMaxVol->SetField(maxVoltage);
    iAnalogOutputMaxVol->SetValue(values.MaxVoltage);
    TeThemeCheckBoxLastParam->setChecked(values.ReloadLastParam);
}

TConfigDialogValues TFormConfigSys::Values() const {
    TConfigDialogValues values;
    values.PortText = TeThemeComboBoxComm->currentText().toStdString();
    values.BaudText = TeThemeComboBoxRaudRate->currentText().toStdString();
    values.Address = TeThemeSpinEditAddress->value();
    values.VoltageSteps = {iAnalogOutputKA1->Value(), iAnalogOutputKP1->Value(),
                           iAnalogOutputMW1->Value()};
    values.CurrentSteps = {iAnalogOutputKA2->Value(), iAnalogOutputKP2->Value(),
                           iAnalogOutputMW2->Value()};
    values.MaxVoltage = iAnalogOutputMaxVol->Value();
    values.ReloadLastParam = TeThemeCheckBoxLastParam->isChecked();
    return values;
}

void TFormConfigSys::accept() {
    // A field still being typed into is read first; a bad number keeps the dialog open.
    for (NumericField* field : findChildren<NumericField*>())
        if (!field->Commit())
            return;
    QDialog::accept();
}

bool TFormConfigSys::Execute(TConfigDialogValues& values) {
    Fill(values);
    if (exec() != QDialog::Accepted)
        return false;
    values = Values();
    return true;
}

} // namespace ln

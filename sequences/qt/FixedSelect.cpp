#include "sequences/qt/FixedSelect.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace ln {

TFormFixedSelect::TFormFixedSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormFixedSelect"));
    setWindowTitle(QStringLiteral("FillSelect"));
    setModal(true);

    StaticText7 = new QLabel(QStringLiteral("FillValue"), this);
    StaticText7->setObjectName(QStringLiteral("StaticText7"));
    iAnalogOutputFixed = new QDoubleSpinBox(this);
    iAnalogOutputFixed->setObjectName(QStringLiteral("iAnalogOutputFixed"));
    // A fill is not limited: any value the user types goes into the cells.
    iAnalogOutputFixed->setRange(-std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::max());
    iAnalogOutputFixed->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // Numbers are typed with "." whatever the user's language; a comma is not
    // taken as a thousands separator either, which would make 2,5 into 25.
    QLocale numbers = QLocale::c();
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    iAnalogOutputFixed->setLocale(numbers);
    iAnalogOutputFixed->setMinimumWidth(120);
    tbClose = new QPushButton(QStringLiteral("Ok"), this);
    tbClose->setObjectName(QStringLiteral("tbClose"));
    tbClose->setDefault(true);
    connect(tbClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(StaticText7);
    row->addWidget(iAnalogOutputFixed, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(tbClose, 0, Qt::AlignRight);
}

std::optional<double> TFormFixedSelect::AskFillValue(int decimals) {
    iAnalogOutputFixed->setDecimals(decimals);
    iAnalogOutputFixed->setValue(1);
    iAnalogOutputFixed->selectAll();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return iAnalogOutputFixed->value();
}

} // namespace ln

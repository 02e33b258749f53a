#include "sequences/qt/ProgramPage.h"

#include "common/NumberText.h"
#include "language/NamedWidget.h"
#include "sequences/qt/StepGridMenu.h"
#include "sequences/qt/StepGridModel.h"
#include "sequences/qt/StepGridView.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace ln {

ProgramPage::ProgramPage(ProgramList& program, ISequenceHost& host,
                         std::function<TFormFixedSelect*()> fillDialog, QWidget* parent)
    : QWidget(parent), program_(program), host_(host) {
    setObjectName(QStringLiteral("TeCustomTabSheetProgram"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    // Tight, so that the grid's rows take what the window can spare.
    column->setSpacing(2);
    column->addWidget(
        Named(new QLabel(QStringLiteral("TestProgram(Min time is 1Sec)"), this), "StaticText5"));

    model_ = new StepGridModel(program_.Grid(), this);
    TeThemeStringGridList =
        new StepGridView(model_, "TeThemeStringGridList", {30, 0, 0, 35, 40}, kColUnit, this);
    TeThemeStringGridList->KeepRowsInView(kProgramRowsInView);
    column->addWidget(TeThemeStringGridList, 1);
    menu_ = new StepGridMenu(
        program_, TeThemeStringGridList, kProgramGridMenu, std::move(fillDialog),
        [this](const std::string& text) { host_.ShowMessage(text); },
        [this] { return host_.DisplayDecimals(); });
    connect(
        TeThemeStringGridList->Delegate(), &StepGridDelegate::editingDone, this,
        [this](int col, int row) {
            try {
                program_.EditingDone(col, row);
            } catch (const InvalidNumberError& e) {
                host_.ShowMessage(e.what());
            }
        },
        Qt::QueuedConnection);

    auto* controls = new QHBoxLayout;
    TeThemeRadioGroupRun =
        Named(new QGroupBox(QStringLiteral("RunTimes"), this), "TeThemeRadioGroupRun");
    auto* choices = new QHBoxLayout(TeThemeRadioGroupRun);
    choices->setContentsMargins(4, 0, 4, 0);
    runTimes_ = new QButtonGroup(TeThemeRadioGroupRun);
    const char* items[] = {"Once", "Repeat", "Custom"};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(items[i]), TeThemeRadioGroupRun);
        runTimes_->addButton(radio, i);
        choices->addWidget(radio);
    }
    TeThemeSpinEdit = Named(new QSpinBox(this), "TeThemeSpinEdit");
    TeThemeSpinEdit->setRange(ProgramList::kSpinMinimum, ProgramList::kSpinMaximum);
    controls->addWidget(TeThemeRadioGroupRun, 1);
    controls->addWidget(TeThemeSpinEdit);
    column->addLayout(controls);

    auto* buttons = new QHBoxLayout;
    sbRunProgram = Named(new QPushButton(QStringLiteral("Run"), this), "sbRunProgram");
    sbRunProgram->setCheckable(true);
    sbStepProgram = Named(new QPushButton(QStringLiteral("Step"), this), "sbStepProgram");
    sbChartProgram = Named(new QPushButton(QStringLiteral("Plot"), this), "sbChartProgram");
    for (QPushButton* b : {sbRunProgram, sbStepProgram, sbChartProgram})
        buttons->addWidget(b);
    column->addLayout(buttons);

    // Placed by the main window, outside the page, so Stop stays usable while
    // the run's lock disables the pages.
    PanelProgram = Named(new QWidget(this), "PanelProgram");
    auto* progress = new QHBoxLayout(PanelProgram);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(
        Named(new QLabel(QStringLiteral("All steps"), PanelProgram), "StaticText18"));
    allStepsValue_ = new QLabel(PanelProgram);
    progress->addWidget(allStepsValue_);
    progress->addWidget(
        Named(new QLabel(QStringLiteral("Current step"), PanelProgram), "StaticText20"));
    currentStepValue_ = new QLabel(PanelProgram);
    progress->addWidget(currentStepValue_);
    progress->addStretch(1);
    sbStop = Named(new QPushButton(QStringLiteral("Stop"), PanelProgram), "sbStop");
    progress->addWidget(sbStop);

    connect(runTimes_, &QButtonGroup::idClicked, this,
            [this](int id) { program_.RadioGroupRunClick(id); });
    connect(TeThemeSpinEdit, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { program_.SetSpinValue(value); });
    connect(sbRunProgram, &QPushButton::clicked, this, [this] {
        program_.sbRunProgramClick();
        Refresh();
    });
    connect(sbStepProgram, &QPushButton::clicked, this, [this] {
        program_.sbStepProgramClick();
        Refresh();
    });
    connect(sbStop, &QPushButton::clicked, this, [this] {
        program_.sbStopClick();
        Refresh();
    });
    Refresh();
}

void ProgramPage::Refresh() {
    if (QAbstractButton* chosen = runTimes_->button(program_.RunTimesChoice()))
        chosen->setChecked(true);
    {
        const QSignalBlocker block(TeThemeSpinEdit);
        TeThemeSpinEdit->setValue(program_.SpinValue());
    }
    TeThemeSpinEdit->setVisible(program_.SpinVisible());
    sbRunProgram->setChecked(program_.Running());
    PanelProgram->setVisible(program_.PanelProgramVisible());
    allStepsValue_->setText(QString::number(program_.AllSteps()));
    currentStepValue_->setText(QString::number(program_.CurrentStep()));
}

} // namespace ln

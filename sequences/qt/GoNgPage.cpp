#include "sequences/qt/GoNgPage.h"

#include "common/NumberText.h"
#include "language/NamedWidget.h"
#include "sequences/qt/StepGridMenu.h"
#include "sequences/qt/StepGridModel.h"
#include "sequences/qt/StepGridView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ln {

GoNgPage::GoNgPage(GoNgTest& test, ISequenceHost& host,
                   std::function<TFormFixedSelect*()> fillDialog, QWidget* parent)
    : QWidget(parent), test_(test), host_(host) {
    setObjectName(QStringLiteral("TeCustomTabSheetGoNg"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(
        Named(new QLabel(QStringLiteral("TestGO/NG(Min time is 1Sec)"), this), "StaticText6"));

    model_ = new StepGridModel(test_.Grid(), this);
    TeThemeStringGridGoNg =
        new StepGridView(model_, "TeThemeStringGridGoNg", {25, 0, 0, 0, 0, 0}, -1, this);
    column->addWidget(TeThemeStringGridGoNg, 1);
    menu_ = new StepGridMenu(
        test_, TeThemeStringGridGoNg, kGoNgGridMenu, std::move(fillDialog),
        [this](const std::string& text) { host_.ShowMessage(text); },
        [this] { return host_.DisplayDecimals(); });
    menu_->ListChanged = [this] { Refresh(); };
    connect(
        TeThemeStringGridGoNg->Delegate(), &StepGridDelegate::editingDone, this,
        [this](int col, int row) {
            try {
                test_.EditingDone(col, row);
            } catch (const InvalidNumberError& e) {
                host_.ShowMessage(e.what());
            }
        },
        Qt::QueuedConnection);
    connect(TeThemeStringGridGoNg, &StepGridView::gridMouseDown, this,
            [this] { test_.GridMouseDown(); });

    auto* buttons = new QHBoxLayout;
    sbRunGoNg = Named(new QPushButton(QStringLiteral("Run"), this), "sbRunGoNg");
    sbRunGoNg->setCheckable(true);
    sbStepGoNg = Named(new QPushButton(QStringLiteral("Step"), this), "sbStepGoNg");
    buttons->addWidget(sbRunGoNg);
    buttons->addWidget(sbStepGoNg);
    buttons->addStretch(1);
    column->addLayout(buttons);

    PanelGoNg = Named(new QWidget(this), "PanelGoNg");
    auto* progress = new QHBoxLayout(PanelGoNg);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(Named(new QLabel(QStringLiteral("All steps"), PanelGoNg), "StaticText22"));
    allStepsValue_ = new QLabel(PanelGoNg);
    progress->addWidget(allStepsValue_);
    progress->addWidget(
        Named(new QLabel(QStringLiteral("Current step"), PanelGoNg), "StaticText24"));
    currentStepValue_ = new QLabel(PanelGoNg);
    progress->addWidget(currentStepValue_);
    progress->addStretch(1);
    verdict_ = Named(new QLabel(PanelGoNg), "LabelGoNgVerdict");
    QFont bold = verdict_->font();
    bold.setBold(true);
    verdict_->setFont(bold);
    progress->addWidget(verdict_);
    column->addWidget(PanelGoNg);

    connect(sbRunGoNg, &QPushButton::clicked, this, [this] {
        test_.sbRunGoNgClick();
        Refresh();
    });
    connect(sbStepGoNg, &QPushButton::clicked, this, [this] {
        test_.sbStepGoNgClick();
        Refresh();
    });
    Refresh();
}

void GoNgPage::Refresh() {
    sbRunGoNg->setChecked(test_.Running());
    PanelGoNg->setVisible(test_.PanelGoNgVisible());
    allStepsValue_->setText(QString::number(test_.AllSteps()));
    currentStepValue_->setText(QString::number(test_.CurrentStep()));
    switch (test_.Verdict()) {
    case GoNgVerdict::None:
        verdict_->clear();
        break;
    case GoNgVerdict::Pass:
        verdict_->setText(QStringLiteral("Pass"));
        verdict_->setStyleSheet(QStringLiteral("color: #00ff00;"));
        break;
    case GoNgVerdict::NotPass:
        verdict_->setText(QStringLiteral("Not pass"));
        verdict_->setStyleSheet(QStringLiteral("color: #ff0000;"));
        break;
    }
    verdict_->setProperty("verdict", static_cast<int>(test_.Verdict()));
}

} // namespace ln

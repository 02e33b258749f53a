// The "GO/NG" page: the step grid with its menu, Run and Step, and PanelGoNg
// with the counters and the verdict. The logic is GoNgTest's.
#pragma once

#include "sequences/GoNgTest.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace ln {

class StepGridMenu;
class StepGridModel;
class StepGridView;
class TFormFixedSelect;

class GoNgPage : public QWidget {
    Q_OBJECT
public:
    GoNgPage(GoNgTest& test, ISequenceHost& host, std::function<TFormFixedSelect*()> fillDialog,
             QWidget* parent = nullptr);

    void Refresh();

    StepGridView* GridView() const { return TeThemeStringGridGoNg; }
    StepGridMenu* GridMenu() const { return menu_; }
    QPushButton* RunButton() const { return sbRunGoNg; }
    QPushButton* StepButton() const { return sbStepGoNg; }
    QWidget* ProgressPanel() const { return PanelGoNg; }
    QLabel* VerdictLabel() const { return verdict_; }

private:
    GoNgTest& test_;
    ISequenceHost& host_;
    StepGridModel* model_ = nullptr;
    StepGridView* TeThemeStringGridGoNg = nullptr;
    StepGridMenu* menu_ = nullptr;
    QPushButton* sbRunGoNg = nullptr;
    QPushButton* sbStepGoNg = nullptr;
    QWidget* PanelGoNg = nullptr;
    QLabel* allStepsValue_ = nullptr;
    QLabel* currentStepValue_ = nullptr;
    QLabel* verdict_ = nullptr;
};

} // namespace ln

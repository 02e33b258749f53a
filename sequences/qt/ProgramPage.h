// The "Program" page: the step grid with its menu, the run-times choice, Run,
// Step and Plot; and PanelProgram, the progress panel with Stop that the main
// window places at its bottom right. The logic is ProgramList's.
#pragma once

#include "sequences/ProgramList.h"

#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace ln {

class StepGridMenu;
class StepGridModel;
class StepGridView;
class TFormFixedSelect;

class ProgramPage : public QWidget {
    Q_OBJECT
public:
    ProgramPage(ProgramList& program, ISequenceHost& host,
                std::function<TFormFixedSelect*()> fillDialog, QWidget* parent = nullptr);

    void Refresh();

    // Steps the grid keeps in view, the window growing if the font asks for it.
    static constexpr int kProgramRowsInView = 6;

    StepGridView* GridView() const { return TeThemeStringGridList; }
    StepGridMenu* GridMenu() const { return menu_; }
    QWidget* ProgressPanel() const { return PanelProgram; }
    QPushButton* RunButton() const { return sbRunProgram; }
    QPushButton* StepButton() const { return sbStepProgram; }
    QPushButton* PlotButton() const { return sbChartProgram; }
    QPushButton* StopButton() const { return sbStop; }
    QSpinBox* SpinEdit() const { return TeThemeSpinEdit; }
    QButtonGroup* RunTimesGroup() const { return runTimes_; }

private:
    ProgramList& program_;
    ISequenceHost& host_;
    StepGridModel* model_ = nullptr;
    StepGridView* TeThemeStringGridList = nullptr;
    StepGridMenu* menu_ = nullptr;
    QGroupBox* TeThemeRadioGroupRun = nullptr;
    QButtonGroup* runTimes_ = nullptr;
    QSpinBox* TeThemeSpinEdit = nullptr;
    QPushButton* sbRunProgram = nullptr;
    QPushButton* sbStepProgram = nullptr;
    QPushButton* sbChartProgram = nullptr;
    QWidget* PanelProgram = nullptr;
    QLabel* allStepsValue_ = nullptr;
    QLabel* currentStepValue_ = nullptr;
    QPushButton* sbStop = nullptr;
};

} // namespace ln

// The three test sequences as the main window holds them: their settings and
// step lists, their logic with its run timers, and the pages that show them.
// The main window places the pages and forwards batch completions here.
#pragma once

#include "sequences/GoNgTest.h"
#include "sequences/ProgramList.h"
#include "sequences/VoltageSweep.h"
#include "sequences/qt/QtSequenceTimer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace ln {

class GoNgPage;
class ProgramPage;
class SweepGroup;
class TFormFixedSelect;
struct TMessageTexts;

class SequencePages : public QObject {
    Q_OBJECT
public:
    // The settings block and both lists belong to the main window's parameter
    // set; the pages show them and the logic works on them in place.
    SequencePages(ISequenceHost& host, QWidget* parent,
                  std::function<TFormFixedSelect*()> fillDialog, TSettingsBlock& settings,
                  std::vector<TProgramStep>& programSteps, std::vector<TGoNgStep>& goNgSteps);
    ~SequencePages() override;

    TSettingsBlock& Settings;
    std::vector<TProgramStep>& ProgramSteps;
    std::vector<TGoNgStep>& GoNgSteps;

    VoltageSweep& SweepLogic() { return *sweep_; }
    ProgramList& Program() { return *program_; }
    GoNgTest& GoNg() { return *goNg_; }

    SweepGroup* SweepBox() const;
    ProgramPage* ProgramTab() const;
    GoNgPage* GoNgTab() const;
    // The Run and Step buttons of the three sequences (shown while the link answers).
    std::vector<QWidget*> RunAndStepButtons() const;

    // Column titles from the message texts (after the translation is read).
    void SetTitles(const TMessageTexts& texts);
    // Start-up and after a file was opened: boxes, run-times choice and both
    // grids from Settings and the lists; no GO/NG step awaits judgement.
    void ShowStoredSettings();
    // Grid texts into the records and the run-times choice into Settings
    // before saving; InvalidNumberError stops the save.
    void SyncGrids();
    // The set-point decimals changed (a model was recognised).
    void DisplayDecimalsChanged(int decimals);
    // A command batch completed: counters hide unless running; GO/NG judges.
    void BatchCompleted();
    void Refresh();

private:
    std::unique_ptr<QtSequenceTimer> sweepTimer_;
    std::unique_ptr<QtSequenceTimer> programTimer_;
    std::unique_ptr<QtSequenceTimer> goNgTimer_;
    std::unique_ptr<VoltageSweep> sweep_;
    std::unique_ptr<ProgramList> program_;
    std::unique_ptr<GoNgTest> goNg_;
    // The pages live in the main window's layouts; they go before the logic
    // they show, whichever of the two the window takes down first.
    QPointer<SweepGroup> sweepGroup_;
    QPointer<ProgramPage> programPage_;
    QPointer<GoNgPage> goNgPage_;
};

} // namespace ln

#include "sequences/qt/SequencePages.h"

#include "language/MessageTexts.h"
#include "sequences/qt/GoNgPage.h"
#include "sequences/qt/ProgramPage.h"
#include "sequences/qt/SweepGroup.h"

#include <QPushButton>

namespace ln {

SequencePages::SequencePages(ISequenceHost& host, QWidget* parent,
                             std::function<TFormFixedSelect*()> fillDialog,
                             TSettingsBlock& settings, std::vector<TProgramStep>& programSteps,
                             std::vector<TGoNgStep>& goNgSteps)
    : QObject(parent), Settings(settings), ProgramSteps(programSteps), GoNgSteps(goNgSteps) {
    sweepTimer_ = std::make_unique<QtSequenceTimer>("TimerRunScan", this,
                                                    [this] { sweep_->TimerRunScanTimer(); });
    programTimer_ = std::make_unique<QtSequenceTimer>("TimerProgramRun", this,
                                                      [this] { program_->TimerProgramRunTimer(); });
    goNgTimer_ = std::make_unique<QtSequenceTimer>("TimerGoNgRun", this,
                                                   [this] { goNg_->TimerGoNgRunTimer(); });
    sweep_ = std::make_unique<VoltageSweep>(host, *sweepTimer_, Settings);
    program_ = std::make_unique<ProgramList>(host, *programTimer_, ProgramSteps);
    goNg_ = std::make_unique<GoNgTest>(host, *goNgTimer_, GoNgSteps);

    sweepGroup_ = new SweepGroup(*sweep_, host, parent);
    programPage_ = new ProgramPage(*program_, host, fillDialog, parent);
    goNgPage_ = new GoNgPage(*goNg_, host, fillDialog, parent);
    // A lost link hides Run and Step; they keep their place so that nothing
    // else on the pages, nor the charts beside them, moves while it is away.
    // The progress panels likewise: a run showing one must not shrink the
    // grid above it or the panel beside it.
    std::vector<QWidget*> keepPlace = RunAndStepButtons();
    keepPlace.insert(keepPlace.end(), {sweepGroup_->CounterPanel(), programPage_->ProgressPanel(),
                                       goNgPage_->ProgressPanel()});
    for (QWidget* widget : keepPlace) {
        QSizePolicy policy = widget->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    sweep_->Changed = [this] {
        if (sweepGroup_)
            sweepGroup_->Refresh();
    };
    program_->Changed = [this] {
        if (programPage_)
            programPage_->Refresh();
    };
    goNg_->Changed = [this] {
        if (goNgPage_)
            goNgPage_->Refresh();
    };
    program_->Rebuild();
    goNg_->Rebuild();
}

SequencePages::~SequencePages() {
    // The timers' QTimer children go with this object; nothing may tick into
    // the logic while it is being taken down.
    for (auto* t : {sweepTimer_.get(), programTimer_.get(), goNgTimer_.get()})
        t->SetEnabled(false);
    sweep_->Changed = nullptr;
    program_->Changed = nullptr;
    goNg_->Changed = nullptr;
    delete goNgPage_.data();
    delete programPage_.data();
    delete sweepGroup_.data();
}

SweepGroup* SequencePages::SweepBox() const {
    return sweepGroup_.data();
}

ProgramPage* SequencePages::ProgramTab() const {
    return programPage_.data();
}

GoNgPage* SequencePages::GoNgTab() const {
    return goNgPage_.data();
}

std::vector<QWidget*> SequencePages::RunAndStepButtons() const {
    return {sweepGroup_->RunButton(),   sweepGroup_->StepButton(), programPage_->RunButton(),
            programPage_->StepButton(), goNgPage_->RunButton(),    goNgPage_->StepButton()};
}

void SequencePages::SetTitles(const TMessageTexts& texts) {
    program_->SetTitles(texts.StepTitle, texts.VoltageTitle, texts.CurrentTitle, texts.TimeTitle,
                        texts.UnitTitle);
    goNg_->SetTitles(texts.PresetTitle, texts.MaxTitle, texts.MinTitle, texts.DelayTitle,
                     texts.RealTitle);
}

void SequencePages::ShowStoredSettings() {
    sweepGroup_->ShowSettings();
    program_->RestoreSettings(Settings.RunTimesMode, Settings.RunTimesCount);
    goNg_->ListReplaced();
    goNg_->Rebuild();
    Refresh();
}

void SequencePages::SyncGrids() {
    program_->Sync();
    goNg_->Sync();
    Settings.RunTimesMode = program_->RunTimesMode();
    Settings.RunTimesCount = program_->RunTimesCount();
}

void SequencePages::DisplayDecimalsChanged(int decimals) {
    program_->Grid().SetDisplayDecimals(decimals);
    goNg_->Grid().SetDisplayDecimals(decimals);
}

void SequencePages::BatchCompleted() {
    sweep_->BatchCompleted();
    program_->BatchCompleted();
    goNg_->BatchCompleted();
}

void SequencePages::Refresh() {
    if (sweepGroup_)
        sweepGroup_->Refresh();
    if (programPage_)
        programPage_->Refresh();
    if (goNgPage_)
        goNgPage_->Refresh();
}

} // namespace ln

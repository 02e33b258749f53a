// The GO/NG test: each step sets a voltage, holds it for its delay, and judges
// the output current the supply reports against the step's band. The "GO/NG"
// page binds its grid, buttons, progress panel and verdict label here.
#pragma once

#include "sequences/GridEditing.h"
#include "sequences/SequenceHost.h"
#include "sequences/SequenceTimer.h"
#include "sequences/StepRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ln {

// Column numbers of the GO/NG grid.
enum GoNgColumn { kColId = 0, kColPreset, kColMax, kColMin, kColDelay, kColReal, kGoNgColumns };

enum class GoNgVerdict { None, Pass, NotPass };

class GoNgTest : public IStepList {
public:
    GoNgTest(ISequenceHost& host, ISequenceTimer& timer, std::vector<TGoNgStep>& steps);

    // --- the grid ---------------------------------------------------------------------
    StepGrid& Grid() override { return grid_; }
    int StepCount() const override { return static_cast<int>(steps_.size()); }
    void Sync() override;
    // Column 5 ("Real(A)") is not part of the records: its texts stay where they are.
    void Rebuild() override;
    void InsertNewStep(int index) override;
    void RemoveStep(int index) override;
    void AppendCopyOf(int index) override;
    void SetTitles(const std::string& preset, const std::string& max, const std::string& min,
                   const std::string& delay, const std::string& real);
    // The user finished editing a cell: the limits of its column apply.
    void EditingDone(int col, int row);
    // A mouse press on the grid ends the whole-row selection of a run's step.
    void GridMouseDown();
    const std::vector<TGoNgStep>& Steps() const { return steps_; }

    // The list was replaced (a parameter file was opened): no step awaits judgement.
    void ListReplaced();

    // --- runs --------------------------------------------------------------------------
    void sbRunGoNgClick();
    void sbStepGoNgClick();
    void TimerGoNgRunTimer() { Tick(true); }
    // A command batch completed: counters hide unless running, then the pending
    // step is judged with the current the panel shows.
    void BatchCompleted();

    std::int32_t GoNgIndex() const { return goNgIndex_; }
    // Index of the record awaiting judgement, or -1.
    int PendingGoNgStep() const { return pending_; }
    bool Running() const { return runDown_; }
    bool PanelGoNgVisible() const { return panelVisible_; }
    std::int32_t AllSteps() const { return allSteps_; }
    std::int32_t CurrentStep() const { return currentStep_; }
    GoNgVerdict Verdict() const { return verdict_; }

    std::function<void()> Changed;

private:
    void Tick(bool fromTimer);
    void EndTest();
    void Judge();
    void Notify() {
        if (Changed)
            Changed();
    }

    ISequenceHost& host_;
    ISequenceTimer& timer_;
    std::vector<TGoNgStep>& steps_;
    StepGrid grid_;
    std::int32_t goNgIndex_ = 0;
    int pending_ = -1;
    bool runDown_ = false;
    bool panelVisible_ = false;
    std::int32_t allSteps_ = 0;
    std::int32_t currentStep_ = 0;
    GoNgVerdict verdict_ = GoNgVerdict::None;
};

} // namespace ln

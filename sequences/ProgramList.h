// The program list: timed voltage/current steps sent one after another, the
// whole list once, endlessly, or a chosen number of times. The "Program" page
// binds its grid, run-times choice, buttons and progress panel here.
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

// Column numbers of the program grid.
enum ProgramColumn { kColStep = 0, kColVoltage, kColCurrent, kColTime, kColUnit, kProgramColumns };

// "Sec", "Min", "Hour"; any other code has no name.
const char* StepUnitName(std::uint8_t unit);
// Position among the unit names, letter case ignored; kStepUnitNone when none.
std::uint8_t StepUnitCodeOf(const std::string& name);
// How long a step is held: whole seconds (halves to even), 1 s at the least.
std::int32_t ProgramStepIntervalMs(const TProgramStep& step);

// Whether a timed run goes on. A run holds the run timer and the panel's
// inputs locked; SetRunState keeps the three together.
enum class ProgramRunState { Stopped, Running };

class ProgramList : public IStepList {
public:
    static constexpr int kSpinMinimum = 2;
    static constexpr int kSpinMaximum = 10000;

    ProgramList(ISequenceHost& host, ISequenceTimer& timer, std::vector<TProgramStep>& steps);

    // --- the grid ---------------------------------------------------------------------
    StepGrid& Grid() override { return grid_; }
    int StepCount() const override { return static_cast<int>(steps_.size()); }
    void Sync() override;
    void Rebuild() override;
    void InsertNewStep(int index) override;
    void RemoveStep(int index) override;
    void AppendCopyOf(int index) override;
    // Column titles from the message texts.
    void SetTitles(const std::string& step, const std::string& voltage, const std::string& current,
                   const std::string& time, const std::string& unit);
    // The user finished editing a cell: the limits of its column apply. Throws
    // InvalidNumberError when a number column holds no number.
    void EditingDone(int col, int row);
    const std::vector<TProgramStep>& Steps() const { return steps_; }

    // --- run times ---------------------------------------------------------------------
    // The radio group was clicked (or set by the program): stores the choice and
    // the spin box's count.
    void RadioGroupRunClick(int item);
    int RunTimesChoice() const { return choice_; }
    std::uint8_t RunTimesMode() const { return runTimesMode_; }
    std::int32_t RunTimesCount() const { return runTimesCount_; }
    // The spin box's live value (the pass count of a running "Custom").
    void SetSpinValue(int value);
    int SpinValue() const { return spinValue_; }
    bool SpinVisible() const { return choice_ == kRunTimesCustom; }
    // After start-up or opening a file: choice, count, then the grid.
    void RestoreSettings(std::uint8_t mode, std::int32_t count);

    // --- runs --------------------------------------------------------------------------
    void sbRunProgramClick();
    void sbStepProgramClick();
    void TimerProgramRunTimer() { Tick(true); }
    void sbStopClick();
    void BatchCompleted();

    std::int32_t ProgramIndex() const { return programIndex_; }
    std::int32_t PassCounter() const { return passCounter_; }
    ProgramRunState RunState() const { return runState_; }
    bool Running() const { return runState_ == ProgramRunState::Running; }
    bool PanelProgramVisible() const { return panelVisible_; }
    std::int32_t AllSteps() const { return allSteps_; }
    std::int32_t CurrentStep() const { return currentStep_; }

    // Called after every change of the run state or the run-times controls.
    std::function<void()> Changed;

private:
    void Tick(bool fromTimer);
    void SetRunState(ProgramRunState state);
    void EndRun();
    void Notify() {
        if (Changed)
            Changed();
    }

    ISequenceHost& host_;
    ISequenceTimer& timer_;
    std::vector<TProgramStep>& steps_;
    StepGrid grid_;
    int choice_ = kRunTimesOnce;
    std::uint8_t runTimesMode_ = kRunTimesOnce;
    std::int32_t runTimesCount_ = kSpinMinimum;
    int spinValue_ = kSpinMinimum;
    std::int32_t programIndex_ = 0;
    std::int32_t passCounter_ = 0;
    ProgramRunState runState_ = ProgramRunState::Stopped;
    bool panelVisible_ = false;
    std::int32_t allSteps_ = 0;
    std::int32_t currentStep_ = 0;
};

} // namespace ln

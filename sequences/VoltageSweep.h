// The voltage sweep: steps the supply's voltage set-point from a start value to
// a stop value, one point per delay (Run) or per Step press. Only the voltage
// set-point is touched. The "VoltageSweep" group binds its boxes and buttons here.
#pragma once

#include "sequences/ScanVoltage.h"
#include "sequences/SequenceHost.h"
#include "sequences/SequenceTimer.h"
#include "sequences/StepRecords.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ln {

// The boxes' Tag values.
enum SweepBox { kBoxStart = 0, kBoxStop = 1, kBoxStep = 2, kBoxDelay = 3 };

class VoltageSweep {
public:
    // The four sweep settings live in the settings block, which parameter files save.
    VoltageSweep(ISequenceHost& host, ISequenceTimer& timer, TSettingsBlock& settings);

    // Key filter of the four boxes: digits, one point, Backspace, Ctrl+C, Ctrl+V.
    static bool AcceptKey(const std::string& boxText, char key);

    // A box's text changed (typed, pasted, or set by the program). Returns the
    // text the box must show: the same, or the limit that replaced it. An empty
    // text changes nothing; a text that is not a number throws
    // InvalidNumberError and the setting keeps its value.
    std::string iAnalogOutputStartChange(int tag, const std::string& text);
    // The box texts for the stored settings, limits applied (after opening a file).
    std::string BoxText(int tag);

    void sbRunOptionClick();
    void sbStepOptionClick();
    void TimerRunScanTimer() { Tick(true); }
    // A command batch completed: the counters hide unless a timed run is on.
    void BatchCompleted();

    const TScanVoltage& Scan() const { return scan_; }
    std::int32_t SweepIndex() const { return sweepIndex_; }
    bool Running() const { return runDown_; }
    bool PanelScanVisible() const { return panelVisible_; }
    std::int32_t AllSteps() const { return allSteps_; }
    // -1 while the "Current step" value is cleared.
    std::int32_t CurrentStep() const { return currentStep_; }

    // Called after every change of the state above.
    std::function<void()> Changed;

private:
    void Tick(bool fromTimer);
    void EndRun();
    double& Setting(int tag);
    void Notify() {
        if (Changed)
            Changed();
    }

    ISequenceHost& host_;
    ISequenceTimer& timer_;
    TSettingsBlock& settings_;
    TScanVoltage scan_;
    std::int32_t sweepIndex_ = 0;
    bool runDown_ = false;
    bool panelVisible_ = false;
    std::int32_t allSteps_ = 0;
    std::int32_t currentStep_ = -1;
};

} // namespace ln

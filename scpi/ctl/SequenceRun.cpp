#include "ctl/SequenceRun.h"

#include <utility>

namespace ln::scpi {

SequenceRun::SequenceRun(HeadlessPanel& panel, RunKind kind, const TParameterSet& set,
                         std::string name, std::optional<int> passes)
    : panel_(panel) {
    record_.name = std::move(name);
    record_.kind = kind;
    // As opening the file in the window does: records, run times, grids.
    panel_.Settings = set.Settings;
    panel_.ProgramSteps = set.ProgramSteps;
    panel_.GoNgSteps = set.GoNgSteps;
    std::uint8_t mode = set.Settings.RunTimesMode;
    std::int32_t count = set.Settings.RunTimesCount;
    if (passes) {
        mode = *passes == 1 ? kRunTimesOnce : kRunTimesCustom;
        count = *passes;
    }
    panel_.Program().RestoreSettings(mode, count);
    panel_.GoNg().Rebuild();
    panel_.GoNg().ListReplaced();
    for (int tag : {kBoxStart, kBoxStop, kBoxStep, kBoxDelay})
        panel_.Sweep().BoxText(tag);

    panel_.Model().AddListener(this);
    auto changed = [this] { SequenceChanged(); };
    switch (kind) {
    case RunKind::GoNg:
        panel_.GoNg().Changed = changed;
        break;
    case RunKind::Program:
        panel_.Program().Changed = changed;
        break;
    case RunKind::Sweep:
        panel_.Sweep().Changed = changed;
        break;
    }
}

SequenceRun::~SequenceRun() {
    panel_.GoNg().Changed = nullptr;
    panel_.Program().Changed = nullptr;
    panel_.Sweep().Changed = nullptr;
    panel_.Model().RemoveListener(this);
}

bool SequenceRun::Begin(Clock::time_point now) {
    began_ = now;
    lastReply_ = now;
    switch (record_.kind) {
    case RunKind::GoNg:
        panel_.GoNg().sbRunGoNgClick();
        break;
    case RunKind::Program:
        panel_.Program().sbRunProgramClick();
        break;
    case RunKind::Sweep:
        panel_.Sweep().sbRunOptionClick();
        break;
    }
    return Running();
}

bool SequenceRun::Running() const {
    switch (record_.kind) {
    case RunKind::GoNg:
        return panel_.GoNg().Running();
    case RunKind::Program:
        return panel_.Program().Running();
    case RunKind::Sweep:
        return panel_.Sweep().Running();
    }
    return false;
}

const RunRecord& SequenceRun::Finish(Clock::time_point now) {
    SettleOpenStep();
    record_.complete = !Running();
    record_.seconds = Since(now);
    return record_;
}

double SequenceRun::Since(Clock::time_point now) const {
    return std::chrono::duration<double>(now - began_).count();
}

void SequenceRun::StatusShown(double, double) {
    lastReply_ = Clock::now();
}

void SequenceRun::BatchCompleted() {
    lastReply_ = Clock::now();
    // The GO/NG test has judged its pending step (it hears of the batch
    // first); a later batch judges it again, and the last judgement stands.
    if (record_.kind != RunKind::GoNg || !open_)
        return;
    const int pending = panel_.GoNg().PendingGoNgStep();
    RunStep& step = record_.steps.back();
    if (pending != step.number - 1)
        return;
    step.reading = panel_.MeasuredCurrent();
    step.passed = panel_.GoNg().Steps()[static_cast<std::size_t>(pending)].PassFlag != 0;
}

void SequenceRun::SequenceChanged() {
    RunStep step;
    switch (record_.kind) {
    case RunKind::GoNg: {
        const int index = panel_.GoNg().GoNgIndex();
        if (index == lastIndex_)
            return;
        lastIndex_ = index;
        SettleOpenStep();
        if (index <= 0 || index > panel_.GoNg().StepCount())
            return;
        const TGoNgStep& s = panel_.GoNg().Steps()[static_cast<std::size_t>(index - 1)];
        step.number = index;
        step.voltage = s.Preset;
        step.lower = s.LowerCurrent;
        step.upper = s.UpperCurrent;
        step.delaySeconds = panel_.GoNgTimer().Interval() / 1000.0;
        break;
    }
    case RunKind::Program: {
        const int index = panel_.Program().ProgramIndex();
        if (index == lastIndex_)
            return;
        if (index == 0 && lastIndex_ > 0)
            ++pass_;
        lastIndex_ = index;
        if (index <= 0 || index > panel_.Program().StepCount())
            return;
        const TProgramStep& s = panel_.Program().Steps()[static_cast<std::size_t>(index - 1)];
        step.number = index;
        step.pass = pass_;
        step.voltage = s.StepVoltage;
        step.current = s.StepCurrent;
        step.delaySeconds = panel_.ProgramTimer().Interval() / 1000.0;
        break;
    }
    case RunKind::Sweep: {
        const VoltageSweep& sweep = panel_.Sweep();
        const int point = sweep.CurrentStep();
        if (!sweep.Running() || point < 0 || point >= sweep.Scan().PointCount ||
            point + 1 == lastIndex_)
            return;
        lastIndex_ = point + 1;
        step.number = point + 1;
        step.voltage = sweep.Scan().Points[static_cast<std::size_t>(point)];
        step.delaySeconds = panel_.SweepTimer().Interval() / 1000.0;
        break;
    }
    }
    Issued(step);
}

void SequenceRun::Issued(RunStep step) {
    step.issuedAt = Since(Clock::now());
    record_.steps.push_back(step);
    open_ = true;
    // A GO/NG step's line waits for its judgement.
    if (record_.kind != RunKind::GoNg)
        SettleOpenStep();
}

void SequenceRun::SettleOpenStep() {
    if (!open_)
        return;
    open_ = false;
    if (StepDone)
        StepDone(record_.steps.back());
}

} // namespace ln::scpi

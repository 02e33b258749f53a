#include "sequences/ProgramList.h"

#include "common/NumberText.h"
#include "common/Rounding.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace ln {

namespace {

constexpr const char* kUnitNames[] = {"Sec", "Min", "Hour"};
constexpr double kStepUnitSeconds[] = {1, 60, 3600};
constexpr std::int32_t kMinimumStepMs = 1000;

std::vector<ColumnFormat> ProgramColumns() {
    using K = ColumnFormat::Kind;
    return {{K::RowNumber, 0, false},
            {K::SetPoint, 0, true},
            {K::SetPoint, 0, true},
            {K::SetPoint, 0, true},
            {K::AsWritten, 0, true}};
}

bool SameLetters(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

} // namespace

const char* StepUnitName(std::uint8_t unit) {
    return unit <= kStepUnitHour ? kUnitNames[unit] : "";
}

std::uint8_t StepUnitCodeOf(const std::string& name) {
    for (std::uint8_t unit = kStepUnitSec; unit <= kStepUnitHour; ++unit)
        if (SameLetters(name, kUnitNames[unit]))
            return unit;
    return kStepUnitNone;
}

std::int32_t ProgramStepIntervalMs(const TProgramStep& step) {
    if (step.StepUnit > kStepUnitHour)
        return kMinimumStepMs;
    const std::int64_t seconds = RoundHalfEven(step.StepTime * kStepUnitSeconds[step.StepUnit]);
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int32_t>::max() / 1000;
    if (seconds > kMaxSeconds)
        return std::numeric_limits<std::int32_t>::max();
    return std::max(static_cast<std::int32_t>(seconds * 1000), kMinimumStepMs);
}

ProgramList::ProgramList(ISequenceHost& host, ISequenceTimer& timer,
                         std::vector<TProgramStep>& steps)
    : host_(host), timer_(timer), steps_(steps), grid_(ProgramColumns()) {
    timer_.SetInterval(kMinimumStepMs);
    SetTitles("Step", "Voltage(V)", "Current(A)", "Time", "Unit");
}

void ProgramList::SetTitles(const std::string& step, const std::string& voltage,
                            const std::string& current, const std::string& time,
                            const std::string& unit) {
    grid_.BeginUpdate();
    grid_.SetCell(kColStep, 0, step);
    grid_.SetCell(kColVoltage, 0, voltage);
    grid_.SetCell(kColCurrent, 0, current);
    grid_.SetCell(kColTime, 0, time);
    grid_.SetCell(kColUnit, 0, unit);
    grid_.EndUpdate();
}

void ProgramList::Sync() {
    const int rows = std::min(grid_.RowCount() - 1, StepCount());
    for (int row = 1; row <= rows; ++row) {
        TProgramStep& step = steps_[static_cast<std::size_t>(row - 1)];
        step.StepVoltage = TextToFloat(grid_.Cell(kColVoltage, row));
        step.StepCurrent = TextToFloat(grid_.Cell(kColCurrent, row));
        step.StepTime = TextToFloat(grid_.Cell(kColTime, row));
        step.StepUnit = StepUnitCodeOf(grid_.Cell(kColUnit, row));
    }
}

void ProgramList::Rebuild() {
    grid_.BeginUpdate();
    grid_.SetDisplayDecimals(host_.DisplayDecimals());
    grid_.SetRowCount(StepCount() + 1);
    for (int k = 0; k < StepCount(); ++k) {
        const TProgramStep& step = steps_[static_cast<std::size_t>(k)];
        const int row = k + 1;
        grid_.SetCell(kColStep, row, std::to_string(row));
        grid_.SetCell(kColVoltage, row, FloatToText(step.StepVoltage));
        grid_.SetCell(kColCurrent, row, FloatToText(step.StepCurrent));
        grid_.SetCell(kColTime, row, FloatToText(step.StepTime));
        grid_.SetCell(kColUnit, row, StepUnitName(step.StepUnit));
    }
    grid_.SetEditable(StepCount() > 0);
    grid_.EndUpdate();
}

void ProgramList::InsertNewStep(int index) {
    index = std::clamp(index, 0, StepCount());
    steps_.insert(steps_.begin() + index, TProgramStep{});
}

void ProgramList::RemoveStep(int index) {
    if (index >= 0 && index < StepCount())
        steps_.erase(steps_.begin() + index);
}

void ProgramList::AppendCopyOf(int index) {
    if (index >= 0 && index < StepCount())
        steps_.push_back(steps_[static_cast<std::size_t>(index)]);
}

void ProgramList::EditingDone(int col, int row) {
    if (row < 1 || row >= grid_.RowCount() || col < kColVoltage || col > kColTime)
        return;
    const double value = TextToFloat(grid_.Cell(col, row));
    if (col == kColVoltage && value > host_.VoltageLimit())
        grid_.SetCell(col, row, FloatToText(host_.VoltageLimit()));
    else if (col == kColCurrent && value > host_.CurrentLimit())
        grid_.SetCell(col, row, FloatToText(host_.CurrentLimit()));
    else if (col == kColTime && value < 1)
        grid_.SetCell(col, row, "1");
}

void ProgramList::RadioGroupRunClick(int item) {
    // A mode no choice stands for (from a damaged file) is taken as "Once".
    choice_ = item >= kRunTimesOnce && item <= kRunTimesCustom ? item : kRunTimesOnce;
    runTimesMode_ = static_cast<std::uint8_t>(choice_);
    runTimesCount_ = spinValue_;
    Notify();
}

void ProgramList::SetSpinValue(int value) {
    spinValue_ = std::clamp(value, kSpinMinimum, kSpinMaximum);
    Notify();
}

void ProgramList::RestoreSettings(std::uint8_t mode, std::int32_t count) {
    RadioGroupRunClick(mode);
    SetSpinValue(count);
    runTimesCount_ = count;
    Rebuild();
    Notify();
}

void ProgramList::sbRunProgramClick() {
    if (!host_.PcControlGuard()) {
        Notify();
        return;
    }
    passCounter_ = 0;
    SetRunState(ProgramRunState::Running);
    Notify();
}

void ProgramList::sbStepProgramClick() {
    Tick(false);
}

void ProgramList::Tick(bool fromTimer) {
    try {
        Sync();
    } catch (const InvalidNumberError& e) {
        // A timed run would meet the same cell every tick with the panel
        // locked; it ends here and the user is told once.
        if (fromTimer)
            sbStopClick();
        host_.ShowMessage(e.what());
        return;
    }
    if (!host_.PcControlGuard())
        return;
    ++programIndex_;
    const std::int32_t count = StepCount();
    if (programIndex_ > count) {
        programIndex_ = 0;
        panelVisible_ = false;
        bool finished = false;
        if (choice_ == kRunTimesOnce) {
            finished = true;
        } else if (choice_ == kRunTimesRepeat) {
            // An empty list would otherwise repeat nothing forever with the panel locked.
            finished = count == 0;
        } else {
            ++passCounter_;
            finished = passCounter_ >= spinValue_;
        }
        if (finished)
            EndRun();
        Notify();
        return;
    }
    grid_.SetCurrentRow(programIndex_);
    const TProgramStep step = steps_[static_cast<std::size_t>(programIndex_ - 1)];
    timer_.SetInterval(ProgramStepIntervalMs(step));
    allSteps_ = count;
    currentStep_ = programIndex_;
    panelVisible_ = true;
    host_.SendBatch(2, [step](ISupplyLinkHost& link) {
        link.SetPowerVoltagePreset(0, step.StepVoltage);
        link.SetPowerCurrentPreset(1, step.StepCurrent);
    });
    Notify();
}

void ProgramList::SetRunState(ProgramRunState state) {
    runState_ = state;
    const bool running = state == ProgramRunState::Running;
    timer_.SetEnabled(running);
    host_.SetFrontPanelEnabled(!running);
}

void ProgramList::EndRun() {
    passCounter_ = 0;
    SetRunState(ProgramRunState::Stopped);
}

void ProgramList::sbStopClick() {
    EndRun();
    panelVisible_ = false;
    programIndex_ = 0;
    Notify();
}

void ProgramList::BatchCompleted() {
    if (!Running() && panelVisible_) {
        panelVisible_ = false;
        Notify();
    }
}

} // namespace ln

#include "sequences/GoNgTest.h"

#include "common/NumberText.h"
#include "sequences/GoNgJudgement.h"

#include <algorithm>
#include <cstdio>

namespace ln {

namespace {

constexpr std::int32_t kMinimumDelayMs = 1000;

std::vector<ColumnFormat> GoNgColumns() {
    using K = ColumnFormat::Kind;
    return {{K::RowNumber, 0, false}, {K::SetPoint, 0, true}, {K::SetPoint, 0, true},
            {K::SetPoint, 0, true},   {K::Fixed, 2, true},    {K::Fixed, 2, false}};
}

} // namespace

GoNgTest::GoNgTest(ISequenceHost& host, ISequenceTimer& timer, std::vector<TGoNgStep>& steps)
    : host_(host), timer_(timer), steps_(steps), grid_(GoNgColumns()) {
    timer_.SetInterval(kMinimumDelayMs);
    grid_.SetCell(kColId, 0, "ID");
    SetTitles("Preset(V)", "Max(A)", "Min(A)", "Delay(S)", "Real(A)");
}

void GoNgTest::SetTitles(const std::string& preset, const std::string& max, const std::string& min,
                         const std::string& delay, const std::string& real) {
    grid_.BeginUpdate();
    grid_.SetCell(kColPreset, 0, preset);
    grid_.SetCell(kColMax, 0, max);
    grid_.SetCell(kColMin, 0, min);
    grid_.SetCell(kColDelay, 0, delay);
    grid_.SetCell(kColReal, 0, real);
    grid_.EndUpdate();
}

void GoNgTest::Sync() {
    const int rows = std::min(grid_.RowCount() - 1, StepCount());
    for (int row = 1; row <= rows; ++row) {
        TGoNgStep& step = steps_[static_cast<std::size_t>(row - 1)];
        step.Preset = TextToFloat(grid_.Cell(kColPreset, row));
        step.UpperCurrent = TextToFloat(grid_.Cell(kColMax, row));
        step.LowerCurrent = TextToFloat(grid_.Cell(kColMin, row));
        step.Delay = TextToFloat(grid_.Cell(kColDelay, row));
    }
}

void GoNgTest::Rebuild() {
    grid_.BeginUpdate();
    grid_.SetDisplayDecimals(host_.DisplayDecimals());
    grid_.SetRowCount(StepCount() + 1);
    for (int k = 0; k < StepCount(); ++k) {
        const TGoNgStep& step = steps_[static_cast<std::size_t>(k)];
        const int row = k + 1;
        grid_.SetCell(kColId, row, std::to_string(row));
        grid_.SetCell(kColPreset, row, FloatToText(step.Preset));
        grid_.SetCell(kColMax, row, FloatToText(step.UpperCurrent));
        grid_.SetCell(kColMin, row, FloatToText(step.LowerCurrent));
        grid_.SetCell(kColDelay, row, FloatToText(step.Delay));
    }
    // Red marks belong to the last judgement of the rows as they were.
    grid_.SetMarks({});
    grid_.SetEditable(StepCount() > 0);
    grid_.EndUpdate();
}

void GoNgTest::InsertNewStep(int index) {
    index = std::clamp(index, 0, StepCount());
    steps_.insert(steps_.begin() + index, TGoNgStep{});
    if (pending_ >= index)
        ++pending_;
}

void GoNgTest::RemoveStep(int index) {
    if (index < 0 || index >= StepCount())
        return;
    steps_.erase(steps_.begin() + index);
    if (pending_ == index)
        pending_ = -1;
    else if (pending_ > index)
        --pending_;
}

void GoNgTest::AppendCopyOf(int index) {
    if (index >= 0 && index < StepCount())
        steps_.push_back(steps_[static_cast<std::size_t>(index)]);
}

void GoNgTest::EditingDone(int col, int row) {
    if (row < 1 || row >= grid_.RowCount() || col < kColPreset || col > kColDelay)
        return;
    const double value = TextToFloat(grid_.Cell(col, row));
    if (col == kColPreset && value > host_.VoltageLimit())
        grid_.SetCell(col, row, FloatToText(host_.VoltageLimit()));
    else if (col == kColDelay && value < 1)
        grid_.SetCell(col, row, "1");
}

void GoNgTest::GridMouseDown() {
    grid_.SetRowSelect(false);
}

void GoNgTest::ListReplaced() {
    pending_ = -1;
}

void GoNgTest::sbRunGoNgClick() {
    if (!host_.PcControlGuard()) {
        Notify();
        return;
    }
    timer_.SetEnabled(true);
    runDown_ = true;
    host_.SetFrontPanelEnabled(false);
    verdict_ = GoNgVerdict::Pass;
    Notify();
}

void GoNgTest::sbStepGoNgClick() {
    Tick(false);
}

void GoNgTest::Tick(bool fromTimer) {
    try {
        Sync();
    } catch (const InvalidNumberError& e) {
        // There is no stop control for this test: a timed run that meets a
        // cell it cannot read ends here, and the user is told once.
        if (fromTimer)
            EndTest();
        Notify();
        host_.ShowMessage(e.what());
        return;
    }
    if (!host_.PcControlGuard())
        return;
    ++goNgIndex_;
    const std::int32_t count = StepCount();
    if (goNgIndex_ > count) {
        EndTest();
        Notify();
        return;
    }
    grid_.SetRowSelect(true);
    grid_.SetCurrentRow(goNgIndex_);
    pending_ = goNgIndex_ - 1;
    TGoNgStep& step = steps_[static_cast<std::size_t>(pending_)];
    step.PassFlag = 1;
    timer_.SetInterval(TimerIntervalMs(step.Delay, kMinimumDelayMs));
    allSteps_ = count;
    currentStep_ = goNgIndex_;
    panelVisible_ = true;
    const double preset = step.Preset;
    host_.SendBatch(1, [preset](ISupplyLinkHost& link) { link.SetPowerVoltagePreset(0, preset); });
    Notify();
}

void GoNgTest::EndTest() {
    timer_.SetEnabled(false);
    goNgIndex_ = 0;
    pending_ = -1;
    panelVisible_ = false;
    runDown_ = false;
    host_.SetFrontPanelEnabled(true);
}

void GoNgTest::BatchCompleted() {
    if (!runDown_)
        panelVisible_ = false;
    if (pending_ >= 0 && pending_ < StepCount())
        Judge();
    Notify();
}

void GoNgTest::Judge() {
    const double reading = host_.MeasuredCurrent();
    TGoNgStep& step = steps_[static_cast<std::size_t>(pending_)];
    step.PassFlag = CurrentWithinLimits(step.LowerCurrent, step.UpperCurrent, reading) ? 1 : 0;
    // The step's own row: the same as GoNgIndex unless rows were added or
    // removed above it since it was issued.
    grid_.SetCell(kColReal, pending_ + 1, FormatFixed(reading, 3, 2));
    std::vector<int> failed;
    for (int k = 0; k < StepCount(); ++k)
        if (steps_[static_cast<std::size_t>(k)].PassFlag == 0)
            failed.push_back(k + 1);
    grid_.SetMarks(failed);
    if (!failed.empty())
        verdict_ = GoNgVerdict::NotPass;
}

} // namespace ln

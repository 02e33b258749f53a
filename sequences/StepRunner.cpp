#include "sequences/StepRunner.h"

#include "core/LinkRules.h"

#include <algorithm>

namespace ln {

namespace {

// The core's rule, counted in the program's poll ticks.
constexpr std::uint8_t kLinkLostAfterTicks = core::kLinkLostAfterTicks;
// A frame is 26 bytes; each byte takes ten bit times on an 8N1 line.
constexpr std::int64_t kBitsPerFrame = 26 * 10;
constexpr std::chrono::microseconds kSilenceWindow{100000};
constexpr std::int32_t kDefaultBaud = 9600;

} // namespace

const SteadyMonotonicClock& SteadyMonotonicClock::Instance() {
    static const SteadyMonotonicClock clock;
    return clock;
}

StepRunner::StepRunner(const IMonotonicClock& clock) : clock_(clock) {}

std::chrono::microseconds StepRunner::LineTime(std::int64_t bits) const {
    const std::int64_t baud = baud_ > 0 ? baud_ : kDefaultBaud;
    return std::chrono::microseconds((bits * 1000000 + baud - 1) / baud);
}

std::chrono::microseconds StepRunner::ExchangeTime() const {
    return LineTime(2 * kBitsPerFrame) + kSilenceWindow;
}

std::chrono::microseconds StepRunner::SendSpacing() const {
    return LineTime(kBitsPerFrame) + std::max(LineTime(kBitsPerFrame), kSilenceWindow);
}

std::chrono::microseconds StepRunner::EarliestReply() const {
    return LineTime(kBitsPerFrame) + kSilenceWindow;
}

void StepRunner::IdentifyAtNextTick() {
    silentTicks_ = kLinkLostAfterTicks;
}

void StepRunner::NewBatch() {
    ++batch_;
    doneSteps_ = 0;
}

void StepRunner::StartBatch(std::int32_t steps) {
    SetMode(RunnerMode::Batch);
    pendingSteps_ = steps;
    NewBatch();
    if (link_ != nullptr)
        link_->SetPowerStepCount(steps);
}

void StepRunner::RestartBatch() {
    SetMode(RunnerMode::Batch);
    NewBatch();
}

// A frame still on its way back does not hold the next one up once the line
// can carry both: on a healthy line at 4800 baud each reply overlaps the next
// tick's frame.
bool StepRunner::MaySendNow() const {
    const std::optional<SentFrame>& last = sent_.back();
    return !last || last->Answered || clock_.Now() - last->SentAt >= SendSpacing();
}

void StepRunner::Sent() {
    sent_.front() = sent_.back();
    sent_.back() = SentFrame{clock_.Now(), batch_};
}

// The newest frame the line could have answered by now. A reply sooner than
// that (a line quicker than its set speed, such as a pseudo-terminal) answers
// the oldest frame still waiting.
StepRunner::SentFrame* StepRunner::FrameAnsweredNow() {
    const IMonotonicClock::time_point now = clock_.Now();
    for (auto frame = sent_.rbegin(); frame != sent_.rend(); ++frame) {
        if (*frame && !(*frame)->Answered && now - (*frame)->SentAt >= EarliestReply())
            return &**frame;
    }
    for (std::optional<SentFrame>& frame : sent_) {
        if (frame && !frame->Answered)
            return &*frame;
    }
    return nullptr;
}

TickOutcome StepRunner::Tick() {
    TickOutcome outcome;
    ++silentTicks_;
    if (silentTicks_ > kLinkLostAfterTicks) {
        // Silent too long: ask the supply who it is before anything else. While
        // polling, the request waits and status requests go on.
        silentTicks_ = 0;
        pendingSteps_ = 1;
        NewBatch();
        outcome.LinkLost = true;
    }
    if (link_ == nullptr)
        return outcome;
    try {
        if (outcome.LinkLost) {
            link_->SetPowerStepCount(1);
            link_->SetPowerReadType(0);
        }
        SendNext(outcome);
    } catch (const SupplyLinkError& e) {
        outcome.SendFailure = e.what();
    }
    return outcome;
}

void StepRunner::SendNext(TickOutcome& outcome) {
    // Without a port nothing can go out (the link would refuse it); the panel
    // has the port searched for again.
    if (link_ == nullptr || !MaySendNow() || !link_->GetLinkState().portOpen)
        return;
    if (mode_ == RunnerMode::Polling) {
        link_->SetPowerReadOutputData();
        Sent();
        outcome.StatusRequested = true;
    } else if (doneSteps_ < pendingSteps_) {
        link_->SetPowerRunSteps(doneSteps_);
        Sent();
        outcome.StepSent = true;
    }
}

void StepRunner::ReplyArrived(bool good) {
    SentFrame* answered = FrameAnsweredNow();
    replyCounts_ = answered == nullptr || answered->Batch == batch_;
    if (answered != nullptr)
        answered->Answered = true;
    if (good)
        silentTicks_ = 0;
}

void StepRunner::StepAnswered() {
    if (replyCounts_)
        ++doneSteps_;
}

bool StepRunner::FinishBatchIfDone() {
    if (doneSteps_ < pendingSteps_)
        return false;
    SetMode(RunnerMode::Polling);
    // Where replies overlap the next tick, a step goes out once more before
    // its answer comes; that second answer belongs to a finished batch.
    NewBatch();
    return true;
}

} // namespace ln

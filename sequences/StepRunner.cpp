#include "sequences/StepRunner.h"

#include "core/LinkRules.h"

namespace ln {

namespace {

// The core's rule, counted in the program's poll ticks.
constexpr std::uint8_t kLinkLostAfterTicks = core::kLinkLostAfterTicks;
// A frame is 26 bytes; each byte takes ten bit times on an 8N1 line.
constexpr std::int64_t kBitsPerExchange = 2 * 26 * 10;
constexpr std::chrono::microseconds kSilenceWindow{100000};
constexpr std::int32_t kDefaultBaud = 9600;

} // namespace

const SteadyMonotonicClock& SteadyMonotonicClock::Instance() {
    static const SteadyMonotonicClock clock;
    return clock;
}

StepRunner::StepRunner(const IMonotonicClock& clock) : clock_(clock) {}

std::chrono::microseconds StepRunner::ExchangeTime() const {
    const std::int64_t baud = baud_ > 0 ? baud_ : kDefaultBaud;
    const std::int64_t lineMicros = (kBitsPerExchange * 1000000 + baud - 1) / baud;
    return std::chrono::microseconds(lineMicros) + kSilenceWindow;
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

bool StepRunner::MaySendNow() const {
    return !owed_ || clock_.Now() - owed_->SentAt >= ExchangeTime();
}

void StepRunner::Sent() {
    owed_ = OwedReply{clock_.Now(), batch_};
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
        if (link_ != nullptr) {
            link_->SetPowerStepCount(1);
            link_->SetPowerReadType(0);
        }
    }
    // Without a port nothing can go out (the link would refuse it); the panel
    // has the port searched for again.
    if (link_ == nullptr || !MaySendNow() || !link_->GetLinkState().portOpen)
        return outcome;
    if (mode_ == RunnerMode::Polling) {
        link_->SetPowerReadOutputData();
        Sent();
        outcome.StatusRequested = true;
    } else if (doneSteps_ < pendingSteps_) {
        link_->SetPowerRunSteps(doneSteps_);
        Sent();
        outcome.StepSent = true;
    }
    return outcome;
}

void StepRunner::ReplyArrived(bool good) {
    replyCounts_ = !owed_ || owed_->Batch == batch_;
    owed_.reset();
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
    doneSteps_ = 0;
    return true;
}

} // namespace ln

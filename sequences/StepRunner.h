// The command-batch engine behind every setting the program sends: either each
// poll tick asks the supply for its status, or it sends the next prepared step
// of the current batch until every step is answered; more than ten ticks without
// a good reply declare the link lost and prepare a model request.
//
// The supply answers one frame at a time, and a reply carries nothing that says
// which frame it answers. So the runner remembers the frame that still owes its
// reply and the batch it was sent for: a reply owed to an earlier batch does not
// count for the current one, and no frame goes out while the last one may still
// be on its way back (a slow line would otherwise be flooded with repeats).
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace ln {

// Elapsed time for the runner; tests advance a manual one.
class IMonotonicClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~IMonotonicClock() = default;
    virtual time_point Now() const = 0;
};

class SteadyMonotonicClock : public IMonotonicClock {
public:
    time_point Now() const override { return std::chrono::steady_clock::now(); }
    // One shared instance for callers that have no clock of their own.
    static const SteadyMonotonicClock& Instance();
};

// What the poll ticks do: ask for the status, or send the current batch's
// steps until each is answered. A runner starts in Batch with nothing to send,
// so the first finished batch (the model request) brings polling.
enum class RunnerMode { Polling, Batch };

// What a tick did, so the panel can blink its lamps and write its status texts.
struct TickOutcome {
    bool LinkLost = false;        // declared lost on this tick; a model request is prepared
    bool StatusRequested = false; // a status request went out
    bool StepSent = false;        // a prepared step went out
};

class StepRunner {
public:
    explicit StepRunner(const IMonotonicClock& clock);

    // Without a link the state still moves; nothing is sent.
    void SetLink(ISupplyLinkHost* link) { link_ = link; }
    ISupplyLinkHost* Link() const { return link_; }
    // The line speed decides how long one exchange takes.
    void SetBaudRate(std::int32_t baud) { baud_ = baud; }
    // A request and its reply on the line plus the link's 100 ms silence window
    // (about 155 ms at 9600 baud).
    std::chrono::microseconds ExchangeTime() const;

    RunnerMode Mode() const { return mode_; }
    bool PollStatus() const { return mode_ == RunnerMode::Polling; }
    std::int32_t PendingSteps() const { return pendingSteps_; }
    std::int32_t DoneSteps() const { return doneSteps_; }
    std::uint8_t SilentTicks() const { return silentTicks_; }
    bool ReplyOwed() const { return owed_.has_value(); }

    // The next tick declares the link lost, so it starts with a model request.
    void IdentifyAtNextTick();
    // Leaves polling and sizes the link's prepared list for steps; the caller
    // then prepares steps 0 to steps-1. Throws SupplyLinkError from the link.
    void StartBatch(std::int32_t steps);
    // The batch prepared last goes out again from its first step (a knob moved).
    void RestartBatch();

    // One poll tick. State is updated before anything is sent, so a
    // SupplyLinkError thrown by the link leaves the runner consistent.
    TickOutcome Tick();

    // A reply event arrived; good when the link decoded a valid frame. Any
    // event ends the exchange of the frame that owed it.
    void ReplyArrived(bool good);
    // The reply that just arrived answers a step. It counts unless it answers
    // a frame sent for an earlier batch.
    void StepAnswered();
    // When every step is answered, polling resumes; true when that happened now.
    bool FinishBatchIfDone();

private:
    struct OwedReply {
        IMonotonicClock::time_point SentAt;
        std::uint64_t Batch;
    };
    void SetMode(RunnerMode mode) { mode_ = mode; }
    void NewBatch();
    bool MaySendNow() const;
    void Sent();

    const IMonotonicClock& clock_;
    ISupplyLinkHost* link_ = nullptr;
    std::int32_t baud_ = 9600;
    RunnerMode mode_ = RunnerMode::Batch;
    std::int32_t pendingSteps_ = 0;
    std::int32_t doneSteps_ = 0;
    std::uint8_t silentTicks_ = 0;
    std::uint64_t batch_ = 0; // numbers the batches, so a reply can be told apart
    std::optional<OwedReply> owed_;
    bool replyCounts_ = false; // whether the reply being handled may count a step
};

} // namespace ln

// The command-batch engine behind every setting the program sends: either each
// poll tick asks the supply for its status, or it sends the next prepared step
// of the current batch until every step is answered; more than ten ticks without
// a good reply declare the link lost and prepare a model request.
//
// The supply answers one frame at a time, and a reply carries nothing that says
// which frame it answers. The link reports a reply only after 100 ms of silence
// behind it, so at 4800 baud a reply comes after the next tick has sent the next
// frame. The runner therefore remembers the last frames it sent, with their time
// and batch, and takes a reply for the newest of them that the line could have
// answered by then: a reply owed to an earlier batch does not count for the
// current one. Frames go out no closer together than the line can carry them and
// keep their replies apart; on a slow line (2400 baud and below) that is less
// often than every tick, otherwise it is every tick.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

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
    // The link refused to send (its text); nothing went out on this tick, the
    // rest of the outcome stands.
    std::string SendFailure;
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
    // The least time between two frames: the line carries a request and its
    // reply back to back, and two replies stay more than the silence window
    // apart (about 155 ms at 4800 baud, 217 ms at 2400).
    std::chrono::microseconds SendSpacing() const;

    RunnerMode Mode() const { return mode_; }
    bool PollStatus() const { return mode_ == RunnerMode::Polling; }
    std::int32_t PendingSteps() const { return pendingSteps_; }
    std::int32_t DoneSteps() const { return doneSteps_; }
    std::uint8_t SilentTicks() const { return silentTicks_; }
    // The last frame sent has had no reply yet.
    bool ReplyOwed() const { return sent_.back() && !sent_.back()->Answered; }

    // The next tick declares the link lost, so it starts with a model request.
    void IdentifyAtNextTick();
    // Leaves polling and sizes the link's prepared list for steps; the caller
    // then prepares steps 0 to steps-1. Throws SupplyLinkError from the link.
    void StartBatch(std::int32_t steps);
    // The batch prepared last goes out again from its first step (a knob moved).
    void RestartBatch();

    // One poll tick. State is updated before anything is sent; a failure of
    // the link is handed back in the outcome, never thrown.
    TickOutcome Tick();

    // A reply event arrived; good when the link decoded a valid frame. Any
    // event ends the exchange of the frame it answers.
    void ReplyArrived(bool good);
    // The reply that just arrived answers a step. It counts unless it answers
    // a frame sent for an earlier batch.
    void StepAnswered();
    // When every step is answered, polling resumes; true when that happened now.
    bool FinishBatchIfDone();

private:
    struct SentFrame {
        IMonotonicClock::time_point SentAt;
        std::uint64_t Batch;
        bool Answered = false;
    };
    std::chrono::microseconds LineTime(std::int64_t bits) const;
    // No reply comes sooner after its request than its own bytes and the
    // silence window behind them, even where the request takes no time.
    std::chrono::microseconds EarliestReply() const;
    void SetMode(RunnerMode mode) { mode_ = mode; }
    void NewBatch();
    bool MaySendNow() const;
    void SendNext(TickOutcome& outcome);
    void Sent();
    SentFrame* FrameAnsweredNow();

    const IMonotonicClock& clock_;
    ISupplyLinkHost* link_ = nullptr;
    std::int32_t baud_ = 9600;
    RunnerMode mode_ = RunnerMode::Batch;
    std::int32_t pendingSteps_ = 0;
    std::int32_t doneSteps_ = 0;
    std::uint8_t silentTicks_ = 0;
    std::uint64_t batch_ = 0; // numbers the batches, so a reply can be told apart
    // The frames sent last, newest at the back. Frames go out at least one
    // reply's length apart, so a reply that comes at all answers one of the
    // last two.
    std::array<std::optional<SentFrame>, 2> sent_;
    bool replyCounts_ = false; // whether the reply being handled may count a step
};

} // namespace ln

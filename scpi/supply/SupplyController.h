// The supply behind ln4300-scpi and ln4300-ctl, driven through the core's
// client of the link library on the caller's thread. Decoding, model limits,
// the link-lost and reconnect rule and the outcome of a command result are the
// core's; the exchange itself is this class's own, because these tools answer
// requests (a client waits for each setting's outcome and may send the next at
// once), which wants settings queued ahead of polls, resent on a damaged
// answer and completed in order, where the program's poll tick simply sends
// its prepared batch.
//
// One frame is on the line at a time, as the supply's 100 ms silence rule asks.
// While nothing else waits, the status is polled in the background (5 Hz by
// default), so readings are answered from memory. Settings go out as the
// supply's frames; each waits for its command result, is sent again when the
// answer is missing or garbled, and ends the batch when refused.
//
// Finding the supply works as in the desktop program: the link's own port
// search (COM1..COM10), or one given port. A supply that falls silent is asked
// for its model on every poll tick. When the link has lost its port (an adapter
// unplugged) the supply is searched for (or its port reopened) again, and so it
// is when an open port stays silent for long, so the supply is found again
// without a restart.
//
// The owner runs the loop: wait for EventFd() to be readable or for
// NextDeadline(), then call Dispatch() or Tick().
#pragma once

#include "core/LinkRules.h"
#include "core/SupplyLinkClient.h"
#include "supply/SupplyAccess.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace ln::scpi {

using LinkError = SupplyLinkError;

struct ControllerOptions {
    using ms = std::chrono::milliseconds;
    int port = 0; // 1..255: that COMn only; 0: search COM1..COM10
    int address = 0;
    int baudRate = 9600;
    ms pollInterval = core::kPollInterval; // 0: no background status poll
    ms replyTimeout{600};                  // per frame; an exchange takes about 190 ms at 9600 baud
    int attempts = 3;                      // sends of one setting before it counts as unanswered
    ms lostAfter = core::kLinkLostAfter;   // without a good reply: the link is lost
    ms reconnectAfter = core::kReconnectAfter; // silent this long on an open port: find it again
    ms searchSpan = core::kSearchSpan;         // the link's search is over by then at the latest
    ms searchRetry = core::kSearchRetry;       // pause after a search that found nothing
};

class SupplyController : public ISupplyAccess {
public:
    using Clock = std::chrono::steady_clock;
    // Lines for the user: found, lost, the link's own messages. While the supply
    // is missing each text is passed on once.
    using Notice = std::function<void(const std::string&)>;

    // Throws LinkError when the link cannot be created.
    SupplyController(const ControllerOptions& options, Notice notice);
    ~SupplyController() override;

    // Opens the port or starts the search.
    void Start();

    int EventFd() const { return link_->EventFd(); }
    void Dispatch();
    void Tick();
    Clock::time_point NextDeadline() const;

    SupplySnapshot Snapshot() const override;
    void Submit(std::vector<SettingStep> steps, std::function<void(SettingOutcome)> done) override;

    // The model has been reported and the supply answers.
    bool Ready() const;
    // No search or reconnect is pending that could still find a supply soon.
    bool SearchGaveUp() const { return searchGaveUp_; }

private:
    enum class Phase { Idle, Searching, WaitingRetry, Open };
    enum class ExchangeKind { None, Status, Model, Setting };
    struct Operation {
        std::vector<SettingStep> steps;
        std::function<void(SettingOutcome)> done;
        std::size_t next = 0;
    };

    void OnReceiveData();
    void ReadReply(Clock::time_point now);
    void OnResult(int result, Clock::time_point now);
    void Advance(Clock::time_point now);
    void HandleTimeout(Clock::time_point now);
    void StartLinking(Clock::time_point now);
    // False (and the reason said) when the link could not send.
    bool Sent(const std::function<void()>& send);
    void SendStatus(Clock::time_point now);
    void SendModel(Clock::time_point now);
    void SendSetting(Clock::time_point now);
    void FinishOperation(SettingOutcome outcome);
    void FailAll(SettingOutcome outcome);
    void ApplyAccepted(const SettingStep& step);
    void ReadModel();
    void ReadStatus(Clock::time_point now);
    bool Up(Clock::time_point now) const;
    void Say(const std::string& text);

    ControllerOptions options_;
    Notice notice_;
    std::unique_ptr<core::SupplyLinkClient> link_;
    std::set<std::string> saidWhileMissing_;

    Phase phase_ = Phase::Idle;
    Clock::time_point phaseSince_{};
    bool searchGaveUp_ = false;

    ExchangeKind exchange_ = ExchangeKind::None;
    Clock::time_point exchangeDeadline_{};
    int exchangeAttempt_ = 0;
    Clock::time_point nextPoll_{};
    Clock::time_point lastStatusSent_{};
    Clock::time_point followUpUntil_{};

    core::LinkWatch watch_;
    bool announcedLost_ = false;

    SupplySnapshot state_;
    bool modelKnown_ = false;

    std::deque<Operation> operations_;
    std::deque<std::pair<std::function<void(SettingOutcome)>, SettingOutcome>> finished_;
    int handling_ = 0; // inside a link event or a tick: completions wait for the end
};

} // namespace ln::scpi

// One supply kept in view on a core::Loop: its port opened (or the ports
// searched for it), its model asked for, its status polled at an interval,
// settings sent one at a time with their outcome, and the supply looked for
// again by the core's reconnect rule when it goes away. Many pollers share a
// loop, one per supply; each has its own link, so one silent or unplugged
// supply never holds up the others.
//
// One frame is on the line at a time, as the supply's 100 ms silence rule
// asks: a status poll waits for a setting's answer and the other way round.
// Everything runs on the loop's thread; the handlers are called from there.
#pragma once

#include "core/CommandOutcome.h"
#include "core/LinkRules.h"
#include "core/Loop.h"
#include "core/ModelLimits.h"
#include "core/SupplyLinkClient.h"
#include "core/SupplyStatus.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ln::core {

struct PollerOptions {
    int port = 0; // 1..255: that COMn only; 0: search COM1..COM10
    int address = 0;
    int baudRate = 9600;
    milliseconds pollInterval = kPollInterval;
    milliseconds replyTimeout{600}; // per frame; an exchange takes about 190 ms at 9600 baud
    int attempts = 3;               // sends of one setting before it counts as unanswered
    milliseconds lostAfter = kLinkLostAfter;
    milliseconds searchRetry = kSearchRetry;
    milliseconds reconnectAfter = kReconnectAfter;
    milliseconds searchSpan = kSearchSpan;
};

// Who answers: reported with the model reply.
struct SupplyIdentity {
    std::string model; // trailing blanks removed
    std::string version;
    std::optional<ModelLimits> limits; // when the model is one of the shipped table
};

enum class SettingKind { ControlMode, OutputState, VoltageLimit, VoltagePreset, CurrentPreset };

struct Setting {
    SettingKind kind;
    double value; // V, A, or 0/1 for the switches
};

class SupplyPoller {
public:
    struct Handlers {
        std::function<void(const SupplyStatus&)> status;       // each status reply
        std::function<void(const SupplyIdentity&)> identified; // a model reply that differs
        std::function<void(bool up)> linkChanged;        // good replies started or stopped coming
        std::function<void(const std::string&)> message; // the link's messages for the user
    };

    // Creates the link (throws SupplyLinkError when it cannot); Start() begins.
    SupplyPoller(Loop& loop, const PollerOptions& options, Handlers handlers);
    ~SupplyPoller();
    SupplyPoller(const SupplyPoller&) = delete;
    SupplyPoller& operator=(const SupplyPoller&) = delete;

    // Opens the port or starts the search.
    void Start();

    // Sends the setting after any exchange on the line. A supply that does not
    // answer right now refuses it at once (NoSupply): nothing is queued for
    // later. `done` runs later from the loop, never from inside Send.
    void Send(const Setting& setting, std::function<void(CommandOutcome)> done);

    // A good reply came within the link-lost time.
    bool Up() const { return watch_.Up(Loop::Clock::now()); }
    const SupplyIdentity& Identity() const { return identity_; }
    bool Identified() const { return identified_; }
    const std::optional<SupplyStatus>& LastStatus() const { return status_; }
    const PollerOptions& Options() const { return options_; }
    SupplyLinkClient& Link() { return *link_; }

private:
    enum class Phase { Idle, Searching, WaitingRetry, Open };
    enum class Exchange { None, Status, Model, Setting };
    struct Pending {
        Setting setting;
        std::function<void(CommandOutcome)> done;
        int attempt = 0;
    };

    void OnReceiveData();
    void OnTimer();
    void Advance(Loop::Clock::time_point now);
    void StartLinking(Loop::Clock::time_point now);
    void SendStatus(Loop::Clock::time_point now);
    void SendModel(Loop::Clock::time_point now);
    void SendSetting(Loop::Clock::time_point now);
    void Finish(CommandOutcome outcome);
    void RefuseAll();
    void ReadModel();
    void Reschedule(Loop::Clock::time_point now);
    void ArmTimer(Loop::Clock::time_point when);
    void ReportLink(Loop::Clock::time_point now);
    void Say(const std::string& text);

    Loop& loop_;
    PollerOptions options_;
    Handlers handlers_;
    std::unique_ptr<SupplyLinkClient> link_;
    Loop::Id watchId_ = 0;
    Loop::Id timerId_ = 0;

    Phase phase_ = Phase::Idle;
    Loop::Clock::time_point linkingSince_{};
    Exchange exchange_ = Exchange::None;
    Loop::Clock::time_point exchangeDeadline_{};
    Loop::Clock::time_point nextPoll_{};
    LinkWatch watch_;
    bool reportedUp_ = false;

    SupplyIdentity identity_;
    bool identified_ = false;
    std::optional<SupplyStatus> status_;
    std::deque<Pending> pending_;
};

} // namespace ln::core

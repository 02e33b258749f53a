#include "supply/SupplyController.h"

#include "SupplyLinkProj/supplylink.h"
#include "common/Rounding.h"
#include "core/CommandOutcome.h"
#include "core/SupplyStatus.h"
#include "supply/PortBusy.h"

#include <algorithm>

namespace ln::scpi {
namespace {

// A client that sends its next setting as soon as it hears the last one was
// taken gets the line before the next status poll, so a sequence of settings
// costs one exchange each rather than two.
constexpr std::chrono::milliseconds kFollowUpGrace{50};

// After a garbled block the rest of it may still be on the line; give it time
// to pass before the next frame, so the next reply comes back on its own.
constexpr std::chrono::milliseconds kAfterGarbage{150};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

double ToMilli(double value) {
    return static_cast<double>(RoundHalfEven(value * 1000.0)) / 1000.0;
}

} // namespace

SupplyController::SupplyController(const ControllerOptions& options, Notice notice)
    : options_(options), notice_(std::move(notice)), watch_(options.lostAfter) {
    link_ = std::make_unique<core::SupplyLinkClient>([this](const std::string& text) {
        // A search that found nothing is reported below, with the ports it tried.
        if (text != "No device was found!")
            Say(text);
    });
    link_->OnReceiveData = [this] { OnReceiveData(); };
}

// Settings still waiting are dropped with their completions: whoever submitted
// them is being torn down too.
SupplyController::~SupplyController() {
    try {
        link_->SetCommStop();
    } catch (const SupplyLinkError&) {
        // The port goes with the control either way.
    }
}

void SupplyController::Say(const std::string& text) {
    // While the supply is missing, every retry would repeat the same lines.
    if (!notice_ || !saidWhileMissing_.insert(text).second)
        return;
    notice_(text);
}

void SupplyController::Start() {
    ++handling_;
    StartLinking(Clock::now());
    --handling_;
}

void SupplyController::StartLinking(Clock::time_point now) {
    core::SupplyLinkClient& link = *link_;
    exchange_ = ExchangeKind::None;
    modelKnown_ = false;
    phaseSince_ = now;
    nextPoll_ = now;
    try {
        link.SetCommStop();
        link.SetCommBaudRate(options_.baudRate);
        if (options_.port > 0) {
            phase_ = Phase::Open;
            link.SetPowerIsSingle(1);
            link.SetPowerAddress(options_.address);
            // The port is tried as it is chosen; what that try found tells a port
            // another program holds from one that is not there.
            link.SetCommPort(options_.port);
            const bool busy = LastPortBusy(link);
            const std::string port = "COM" + std::to_string(options_.port);
            std::string failure;
            try {
                link.SetCommStart();
            } catch (const SupplyLinkError& e) {
                failure = e.what();
            }
            const bool open = link.GetLinkState().portOpen;
            portBusy_ = !open && busy;
            if (portBusy_)
                Say(port + " is busy: another program holds it");
            else if (!failure.empty())
                Say(port + ": " + failure);
            else if (!open)
                Say(port + " is not there");
            // A port that cannot be opened leaves nothing to wait for; it is still
            // tried again later, for a caller that keeps waiting.
            if (!open)
                searchGaveUp_ = true;
        } else {
            phase_ = Phase::Searching;
            link.SetPowerIsSingle(2);
            link.SetPowerAddress(options_.address); // starts the link's port search
        }
    } catch (const SupplyLinkError& e) {
        Say(e.what());
    }
}

bool SupplyController::Up(Clock::time_point now) const {
    return watch_.Up(now);
}

bool SupplyController::Ready() const {
    return modelKnown_ && Up(Clock::now());
}

SupplySnapshot SupplyController::Snapshot() const {
    const auto now = Clock::now();
    SupplySnapshot snapshot = state_;
    snapshot.connected = Up(now);
    snapshot.statusFresh = state_.statusTime != Clock::time_point{} &&
                           now - state_.statusTime <= options_.StatusMaxAge();
    return snapshot;
}

void SupplyController::Submit(std::vector<SettingStep> steps,
                              std::function<void(SettingOutcome)> done) {
    operations_.push_back({std::move(steps), std::move(done), 0});
    if (handling_ == 0)
        Tick();
}

void SupplyController::WhenStatusAfter(Clock::time_point since, std::function<void()> ready) {
    const auto now = Clock::now();
    statusWaits_.push_back(
        {since, now + options_.pollInterval + options_.replyTimeout, std::move(ready)});
    nextPoll_ = std::min(nextPoll_, now);
}

void SupplyController::EndStatusWaits(Clock::time_point now) {
    const bool statusCanCome = phase_ == Phase::Open && Up(now);
    for (auto wait = statusWaits_.begin(); wait != statusWaits_.end();) {
        if (state_.statusTime > wait->since || !statusCanCome || now >= wait->deadline) {
            finished_.emplace_back([ready = std::move(wait->ready)](SettingOutcome) { ready(); },
                                   SettingOutcome::Done);
            wait = statusWaits_.erase(wait);
        } else {
            ++wait;
        }
    }
}

void SupplyController::Dispatch() {
    link_->Dispatch();
    Tick();
}

void SupplyController::Tick() {
    ++handling_;
    const auto now = Clock::now();
    if (exchange_ != ExchangeKind::None && now >= exchangeDeadline_)
        HandleTimeout(now);
    Advance(now);
    EndStatusWaits(now);
    --handling_;
    // Completions run last, when this object is in a steady state, so that they
    // may submit again.
    while (handling_ == 0 && !finished_.empty()) {
        auto [done, outcome] = std::move(finished_.front());
        finished_.pop_front();
        if (done)
            done(outcome);
        if (!operations_.empty() && exchange_ == ExchangeKind::None) {
            ++handling_;
            Advance(Clock::now());
            --handling_;
        }
    }
}

SupplyController::Clock::time_point SupplyController::NextDeadline() const {
    const auto now = Clock::now();
    if (!finished_.empty())
        return now;
    Clock::time_point next = now + std::chrono::seconds(1);
    for (const StatusWait& wait : statusWaits_)
        next = std::min(next, wait.deadline);
    if (exchange_ != ExchangeKind::None)
        return std::min(next, exchangeDeadline_);
    switch (phase_) {
    case Phase::Idle:
        break;
    case Phase::Searching:
        next = std::min(next, phaseSince_ + options_.searchSpan);
        break;
    case Phase::WaitingRetry:
        next = std::min(next, phaseSince_ + options_.searchRetry);
        break;
    case Phase::Open:
        if (!operations_.empty())
            return now;
        next = std::min(next, std::max(nextPoll_, followUpUntil_));
        break;
    }
    return std::max(next, now);
}

void SupplyController::HandleTimeout(Clock::time_point now) {
    const ExchangeKind kind = exchange_;
    exchange_ = ExchangeKind::None;
    if (kind != ExchangeKind::Setting || operations_.empty())
        return;
    if (++exchangeAttempt_ < options_.attempts) {
        SendSetting(now);
        return;
    }
    FinishOperation(SettingOutcome::NoReply);
}

void SupplyController::Advance(Clock::time_point now) {
    if (exchange_ != ExchangeKind::None)
        return;
    switch (phase_) {
    case Phase::Idle:
        FailAll(SettingOutcome::NoSupply);
        return;
    case Phase::Searching: {
        // The search sends its own model requests; ours would only collide.
        FailAll(SettingOutcome::NoSupply);
        const ISupplyLinkHost::LinkState state = link_->GetLinkState();
        if (state.searching && now - phaseSince_ < options_.searchSpan)
            return;
        // Over, though not necessarily with a report: a search ended by a block
        // that held no frame says nothing. Go on with the port it left open.
        phaseSince_ = now;
        if (!state.portOpen) {
            phase_ = Phase::WaitingRetry;
            return;
        }
        phase_ = Phase::Open;
        break;
    }
    case Phase::WaitingRetry:
        FailAll(SettingOutcome::NoSupply);
        if (now - phaseSince_ >= options_.searchRetry)
            StartLinking(now);
        return;
    case Phase::Open:
        break;
    }

    const bool up = Up(now);
    if (!up) {
        FailAll(SettingOutcome::NoSupply);
        if (watch_.EverAnswered() && !announcedLost_) {
            announcedLost_ = true;
            Say("The supply stopped answering");
        }
        const auto silentSince =
            watch_.EverAnswered() ? std::max(watch_.LastGoodReply(), phaseSince_) : phaseSince_;
        // One port that has stayed silent as long as a lost link may: as hopeless
        // as a search that found nothing.
        if (options_.port > 0 && now - silentSince >= options_.lostAfter)
            searchGaveUp_ = true;
        using std::chrono::duration_cast;
        if (core::SearchAgainNow(link_->GetLinkState(),
                                 duration_cast<std::chrono::milliseconds>(now - phaseSince_),
                                 duration_cast<std::chrono::milliseconds>(now - silentSince),
                                 options_.searchRetry, options_.reconnectAfter)) {
            StartLinking(now);
            return;
        }
        // Without a port a model request could only fail.
        if (now >= nextPoll_ && link_->GetLinkState().portOpen)
            SendModel(now);
        return;
    }
    if (!operations_.empty()) {
        // Settings come first, but a client sending one after another must not
        // let the readings grow older than they may be: once the status is half
        // a poll interval old, the poll goes first, so that a setting in flight
        // plus the poll's own exchange still land inside two intervals.
        const bool pollOverdue =
            options_.pollInterval.count() > 0 &&
            now - std::max(lastStatusSent_, state_.statusTime) >= options_.pollInterval / 2;
        if (pollOverdue && modelKnown_)
            SendStatus(now);
        else
            SendSetting(now);
        return;
    }
    if (now < nextPoll_ || now < followUpUntil_)
        return;
    if (!modelKnown_)
        SendModel(now);
    else if (options_.pollInterval.count() > 0 || !statusWaits_.empty())
        SendStatus(now);
}

bool SupplyController::Sent(const std::function<void()>& send) {
    try {
        send();
        return true;
    } catch (const SupplyLinkError& e) {
        // Nothing went out (no port, or the line does not drain): no answer will come.
        Say(e.what());
        return false;
    }
}

void SupplyController::SendStatus(Clock::time_point now) {
    if (!Sent([this] { link_->SetPowerReadOutputData(); })) {
        nextPoll_ = now + std::chrono::milliseconds(200);
        return;
    }
    exchange_ = ExchangeKind::Status;
    exchangeDeadline_ = now + options_.replyTimeout;
    lastStatusSent_ = now;
    nextPoll_ = now + (options_.pollInterval.count() > 0 ? options_.pollInterval
                                                         : std::chrono::milliseconds(200));
}

void SupplyController::SendModel(Clock::time_point now) {
    core::SupplyLinkClient& link = *link_;
    // The program asks a silent supply for its model once per poll tick.
    nextPoll_ = now + core::kPollInterval;
    if (!Sent([&link] {
            link.SetPowerStepCount(1);
            link.SetPowerReadType(0);
            link.SetPowerRunSteps(0);
        }))
        return;
    exchange_ = ExchangeKind::Model;
    exchangeDeadline_ = now + options_.replyTimeout;
}

void SupplyController::SendSetting(Clock::time_point now) {
    Operation& op = operations_.front();
    const SettingStep& step = op.steps[op.next];
    core::SupplyLinkClient& link = *link_;
    const bool sent = Sent([&link, &step] {
        link.SetPowerStepCount(1);
        switch (step.kind) {
        case SettingKind::ControlMode:
            link.SetPowerCtrlMode(0, step.value != 0 ? 1 : 0);
            break;
        case SettingKind::OutputState:
            link.SetPowerOutputState(0, step.value != 0 ? 1 : 0);
            break;
        case SettingKind::VoltageLimit:
            link.SetPowerVoltageMax(0, step.value);
            break;
        case SettingKind::VoltagePreset:
            link.SetPowerVoltagePreset(0, step.value);
            break;
        case SettingKind::CurrentPreset:
            link.SetPowerCurrentPreset(0, step.value);
            break;
        }
        link.SetPowerRunSteps(0);
    });
    if (!sent) {
        FinishOperation(SettingOutcome::NoSupply);
        return;
    }
    exchange_ = ExchangeKind::Setting;
    exchangeDeadline_ = now + options_.replyTimeout;
}

void SupplyController::FinishOperation(SettingOutcome outcome) {
    Operation op = std::move(operations_.front());
    operations_.pop_front();
    exchangeAttempt_ = 0;
    followUpUntil_ = Clock::now() + kFollowUpGrace;
    finished_.emplace_back(std::move(op.done), outcome);
}

void SupplyController::FailAll(SettingOutcome outcome) {
    while (!operations_.empty())
        FinishOperation(outcome);
}

void SupplyController::ApplyAccepted(const SettingStep& step) {
    SupplyStatus& status = state_.status;
    switch (step.kind) {
    case SettingKind::ControlMode:
        status.pcControl = step.value != 0;
        break;
    case SettingKind::OutputState:
        status.outputOn = step.value != 0;
        break;
    case SettingKind::VoltageLimit:
        status.voltageLimit = ToMilli(step.value);
        break;
    case SettingKind::VoltagePreset:
        status.voltagePreset = ToMilli(step.value);
        break;
    case SettingKind::CurrentPreset:
        status.currentPreset = ToMilli(step.value);
        break;
    }
}

void SupplyController::OnResult(int result, Clock::time_point now) {
    if (exchange_ != ExchangeKind::Setting || operations_.empty())
        return; // a late answer to a setting that was already given up on
    exchange_ = ExchangeKind::None;
    Operation& op = operations_.front();
    switch (core::OutcomeOfResult(result)) {
    case core::CommandOutcome::Done:
        ApplyAccepted(op.steps[op.next]);
        exchangeAttempt_ = 0;
        if (++op.next == op.steps.size())
            FinishOperation(SettingOutcome::Done);
        break;
    case core::CommandOutcome::Resend: // the frame was damaged on its way: send it again
        if (++exchangeAttempt_ < options_.attempts)
            SendSetting(now);
        else
            FinishOperation(SettingOutcome::NoReply);
        break;
    case core::CommandOutcome::OutOfRange:
        FinishOperation(SettingOutcome::OutOfRange);
        break;
    case core::CommandOutcome::NotUnderPcControl:
        FinishOperation(SettingOutcome::NotUnderPcControl);
        break;
    default:
        FinishOperation(SettingOutcome::Refused);
        break;
    }
}

void SupplyController::ReadModel() {
    core::SupplyLinkClient& link = *link_;
    const std::string model = Trimmed(link.GetPowerModel());
    const std::string version = link.GetPowerVersion();
    state_.barCode = link.GetPowerBarCode();
    const bool changed = !modelKnown_ || model != state_.model || version != state_.version;
    state_.model = model;
    state_.version = version;
    state_.limits = FindModelLimits(model);
    modelKnown_ = true;
    saidWhileMissing_.clear();
    if (changed) {
        std::string line = "Supply found: model " + model + ", version " + version;
        if (!state_.limits)
            line += " (not in the model table: no limits for MIN/MAX)";
        Say(line);
    }
}

void SupplyController::ReadStatus(Clock::time_point now) {
    state_.status = core::ReadStatus(*link_);
    state_.statusTime = now;
}

void SupplyController::OnReceiveData() {
    ++handling_;
    try {
        ReadReply(Clock::now());
    } catch (const SupplyLinkError& e) {
        Say(e.what());
    }
    --handling_;
}

void SupplyController::ReadReply(Clock::time_point now) {
    const std::int32_t code = link_->GetPowerNewDataFlag();

    if (phase_ == Phase::Searching) {
        if (code < 0) {
            phase_ = Phase::WaitingRetry;
            phaseSince_ = now;
            searchGaveUp_ = true;
            Say("No supply answered on COM1..COM10; searching again");
        } else {
            // Any block ends the link's search and leaves its port open.
            phase_ = Phase::Open;
            phaseSince_ = now;
        }
    }

    if (code > 0) {
        watch_.GoodReply(now);
        searchGaveUp_ = false;
        if (announcedLost_) {
            announcedLost_ = false;
            saidWhileMissing_.clear();
            Say("The supply answers again");
        }
    }
    switch (code) {
    case SUPPLYLINK_REPLY_MODEL:
        ReadModel();
        if (exchange_ == ExchangeKind::Model)
            exchange_ = ExchangeKind::None;
        break;
    case SUPPLYLINK_REPLY_STATUS:
        ReadStatus(now);
        if (exchange_ == ExchangeKind::Status)
            exchange_ = ExchangeKind::None;
        break;
    case SUPPLYLINK_REPLY_CTRL_RESULT:
        OnResult(link_->GetPowerCtrlResult() & 0xFF, now);
        break;
    case SUPPLYLINK_REPLY_NONE:
        // A block that held no good frame: whatever was awaited is sent again
        // once the line has settled.
        if (exchange_ != ExchangeKind::None)
            exchangeDeadline_ = std::min(exchangeDeadline_, now + kAfterGarbage);
        break;
    default:
        break; // -1: the link's own reply watch; the exchange deadlines cover it
    }
}

} // namespace ln::scpi

#include "core/SupplyPoller.h"

#include <algorithm>

namespace ln::core {
namespace {

// After a damaged block the rest of it may still be on the line; give it time
// to pass before the next frame, so the next reply comes back on its own.
constexpr milliseconds kAfterGarbage{150};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

} // namespace

SupplyPoller::SupplyPoller(Loop& loop, const PollerOptions& options, Handlers handlers)
    : loop_(loop), options_(options), handlers_(std::move(handlers)),
      link_(std::make_unique<SupplyLinkClient>([this](const std::string& text) { Say(text); })),
      watch_(options.lostAfter) {
    link_->OnReceiveData = [this] { OnReceiveData(); };
    watchId_ = loop_.WatchReadable(link_->EventFd(), [this] { link_->Dispatch(); });
}

SupplyPoller::~SupplyPoller() {
    loop_.Cancel(watchId_);
    loop_.Cancel(timerId_);
    try {
        link_->SetCommStop();
    } catch (const SupplyLinkError&) {
        // Going away either way.
    }
}

void SupplyPoller::Say(const std::string& text) {
    if (handlers_.message)
        handlers_.message(text);
}

void SupplyPoller::Start() {
    const auto now = Loop::Clock::now();
    StartLinking(now);
    Advance(now);
    Reschedule(now);
}

void SupplyPoller::StartLinking(Loop::Clock::time_point now) {
    exchange_ = Exchange::None;
    identified_ = false;
    linkingSince_ = now;
    nextPoll_ = now;
    try {
        link_->SetCommStop();
        link_->SetCommBaudRate(options_.baudRate);
        if (options_.port > 0) {
            phase_ = Phase::Open;
            link_->SetPowerIsSingle(1);
            link_->SetPowerAddress(options_.address);
            link_->SetCommPort(options_.port);
            link_->SetCommStart();
        } else {
            phase_ = Phase::Searching;
            link_->SetPowerIsSingle(2);
            link_->SetPowerAddress(options_.address); // starts the link's port search
        }
    } catch (const SupplyLinkError& e) {
        Say(e.what());
    }
}

void SupplyPoller::Send(const Setting& setting, std::function<void(CommandOutcome)> done) {
    pending_.push_back({setting, std::move(done), 0});
    // From the loop, so that `done` never runs inside Send and a burst of
    // settings is queued before the first goes out.
    ArmTimer(Loop::Clock::now());
}

void SupplyPoller::OnTimer() {
    const auto now = Loop::Clock::now();
    if (exchange_ != Exchange::None && now >= exchangeDeadline_) {
        const Exchange timedOut = exchange_;
        exchange_ = Exchange::None;
        if (timedOut == Exchange::Setting && !pending_.empty()) {
            if (++pending_.front().attempt < options_.attempts)
                SendSetting(now);
            else
                Finish(CommandOutcome::NoReply);
        }
    }
    Advance(now);
    ReportLink(now);
    Reschedule(now);
}

void SupplyPoller::Reschedule(Loop::Clock::time_point now) {
    Loop::Clock::time_point next = now + options_.pollInterval;
    if (exchange_ != Exchange::None)
        next = exchangeDeadline_;
    else if (phase_ == Phase::Open)
        next = std::min(next, std::max(nextPoll_, now));
    else if (phase_ == Phase::WaitingRetry)
        next = std::min(next, linkingSince_ + options_.searchRetry);
    ArmTimer(next);
}

void SupplyPoller::ArmTimer(Loop::Clock::time_point when) {
    loop_.Cancel(timerId_);
    timerId_ = loop_.CallAt(when, [this] {
        timerId_ = 0;
        OnTimer();
    });
}

void SupplyPoller::ReportLink(Loop::Clock::time_point now) {
    const bool up = watch_.Up(now);
    if (up == reportedUp_)
        return;
    reportedUp_ = up;
    if (handlers_.linkChanged)
        handlers_.linkChanged(up);
}

void SupplyPoller::RefuseAll() {
    while (!pending_.empty())
        Finish(CommandOutcome::NoSupply);
}

void SupplyPoller::Finish(CommandOutcome outcome) {
    Pending done = std::move(pending_.front());
    pending_.pop_front();
    if (done.done)
        loop_.CallAfter(Loop::Clock::duration::zero(),
                        [callback = std::move(done.done), outcome] { callback(outcome); });
}

void SupplyPoller::Advance(Loop::Clock::time_point now) {
    if (exchange_ != Exchange::None)
        return;
    switch (phase_) {
    case Phase::Idle:
        RefuseAll();
        return;
    case Phase::Searching: {
        // The search sends its own model requests; ours would only collide.
        RefuseAll();
        const ISupplyLinkHost::LinkState state = link_->GetLinkState();
        if (state.searching && now - linkingSince_ < options_.searchSpan)
            return;
        // Over, though a search ended by a block that held no frame says
        // nothing: go on with the port it left open, if any.
        phase_ = state.portOpen ? Phase::Open : Phase::WaitingRetry;
        linkingSince_ = now;
        if (phase_ == Phase::WaitingRetry)
            return;
        break;
    }
    case Phase::WaitingRetry:
        RefuseAll();
        if (now - linkingSince_ >= options_.searchRetry)
            StartLinking(now);
        return;
    case Phase::Open:
        break;
    }

    if (!watch_.Up(now)) {
        RefuseAll();
        const auto silentSince =
            watch_.EverAnswered() ? std::max(watch_.LastGoodReply(), linkingSince_) : linkingSince_;
        const auto sinceLinking = std::chrono::duration_cast<milliseconds>(now - linkingSince_);
        const auto silentFor = std::chrono::duration_cast<milliseconds>(now - silentSince);
        if (SearchAgainNow(link_->GetLinkState(), sinceLinking, silentFor, options_.searchRetry,
                           options_.reconnectAfter)) {
            StartLinking(now);
            return;
        }
        // A silent supply is asked who it is, once per poll interval.
        if (now >= nextPoll_)
            SendModel(now);
        return;
    }
    if (!pending_.empty()) {
        SendSetting(now);
        return;
    }
    if (now < nextPoll_)
        return;
    if (!identified_)
        SendModel(now);
    else
        SendStatus(now);
}

void SupplyPoller::SendStatus(Loop::Clock::time_point now) {
    nextPoll_ = now + options_.pollInterval;
    try {
        link_->SetPowerReadOutputData();
    } catch (const SupplyLinkError& e) {
        Say(e.what()); // nothing went out: no answer will come
        return;
    }
    exchange_ = Exchange::Status;
    exchangeDeadline_ = now + options_.replyTimeout;
}

void SupplyPoller::SendModel(Loop::Clock::time_point now) {
    nextPoll_ = now + options_.pollInterval;
    try {
        link_->SetPowerStepCount(1);
        link_->SetPowerReadType(0);
        link_->SetPowerRunSteps(0);
    } catch (const SupplyLinkError& e) {
        Say(e.what());
        return;
    }
    exchange_ = Exchange::Model;
    exchangeDeadline_ = now + options_.replyTimeout;
}

void SupplyPoller::SendSetting(Loop::Clock::time_point now) {
    const Setting& setting = pending_.front().setting;
    try {
        link_->SetPowerStepCount(1);
        switch (setting.kind) {
        case SettingKind::ControlMode:
            link_->SetPowerCtrlMode(0, setting.value != 0 ? 1 : 0);
            break;
        case SettingKind::OutputState:
            link_->SetPowerOutputState(0, setting.value != 0 ? 1 : 0);
            break;
        case SettingKind::VoltageLimit:
            link_->SetPowerVoltageMax(0, setting.value);
            break;
        case SettingKind::VoltagePreset:
            link_->SetPowerVoltagePreset(0, setting.value);
            break;
        case SettingKind::CurrentPreset:
            link_->SetPowerCurrentPreset(0, setting.value);
            break;
        }
        link_->SetPowerRunSteps(0);
    } catch (const SupplyLinkError& e) {
        Say(e.what());
        Finish(CommandOutcome::NoSupply);
        return;
    }
    exchange_ = Exchange::Setting;
    exchangeDeadline_ = now + options_.replyTimeout;
}

void SupplyPoller::ReadModel() {
    SupplyIdentity identity;
    identity.model = Trimmed(link_->GetPowerModel());
    identity.version = link_->GetPowerVersion();
    identity.limits = FindModelLimits(identity.model);
    const bool changed =
        !identified_ || identity.model != identity_.model || identity.version != identity_.version;
    identity_ = std::move(identity);
    identified_ = true;
    if (changed && handlers_.identified)
        handlers_.identified(identity_);
}

void SupplyPoller::OnReceiveData() {
    const auto now = Loop::Clock::now();
    try {
        const std::int32_t code = link_->GetPowerNewDataFlag();
        if (phase_ == Phase::Searching) {
            // Any block ends the link's search; a time-out means it found nothing.
            phase_ = code < 0 ? Phase::WaitingRetry : Phase::Open;
            linkingSince_ = now;
        }
        if (code > 0)
            watch_.GoodReply(now);
        switch (code) {
        case SUPPLYLINK_REPLY_MODEL:
            ReadModel();
            if (exchange_ == Exchange::Model)
                exchange_ = Exchange::None;
            break;
        case SUPPLYLINK_REPLY_STATUS:
            status_ = ReadStatus(*link_);
            if (exchange_ == Exchange::Status)
                exchange_ = Exchange::None;
            if (handlers_.status)
                handlers_.status(*status_);
            break;
        case SUPPLYLINK_REPLY_CTRL_RESULT: {
            if (exchange_ != Exchange::Setting || pending_.empty())
                break; // a late answer to a setting already given up on
            exchange_ = Exchange::None;
            const CommandOutcome outcome = OutcomeOfResult(link_->GetPowerCtrlResult());
            if (outcome == CommandOutcome::Resend && ++pending_.front().attempt < options_.attempts)
                SendSetting(now);
            else
                Finish(outcome == CommandOutcome::Resend ? CommandOutcome::NoReply : outcome);
            break;
        }
        case SUPPLYLINK_REPLY_NONE:
            if (exchange_ != Exchange::None)
                exchangeDeadline_ = std::min(exchangeDeadline_, now + kAfterGarbage);
            break;
        default:
            break; // the link's own reply watch; the exchange deadlines cover it
        }
    } catch (const SupplyLinkError& e) {
        Say(e.what());
    }
    Advance(now);
    ReportLink(now);
    Reschedule(now);
}

} // namespace ln::core

#include "bridge/SupplyChannel.h"

#include "core/LinkRules.h"

#include <algorithm>

namespace ln::mqtt {
namespace {

// An exchange takes about 190 ms at 9600 baud.
constexpr std::chrono::milliseconds kReplyTimeout{600};

// Polled slower than the core's link-lost time, a supply would count as lost
// between two good polls: then two missed polls make it lost.
std::chrono::milliseconds LostAfter(std::chrono::milliseconds period) {
    return std::max(core::kLinkLostAfter, 2 * period + kReplyTimeout);
}

} // namespace

const char* SupplyStateName(SupplyState state) {
    switch (state) {
    case SupplyState::Online:
        return "online";
    case SupplyState::Lost:
        return "lost";
    case SupplyState::Unknown:
        break;
    }
    return "";
}

const char* KeyOf(core::SettingKind kind) {
    switch (kind) {
    case core::SettingKind::ControlMode:
        return "pc_control";
    case core::SettingKind::OutputState:
        return "output";
    case core::SettingKind::VoltagePreset:
        return "voltage";
    case core::SettingKind::CurrentPreset:
        return "current";
    case core::SettingKind::VoltageLimit:
        return "voltage_limit";
    }
    return "";
}

std::vector<core::Setting> SettingsOf(const SetCommand& command) {
    using core::SettingKind;
    std::vector<core::Setting> settings;
    if (command.pcControl && *command.pcControl)
        settings.push_back({SettingKind::ControlMode, 1});
    if (command.output && !*command.output)
        settings.push_back({SettingKind::OutputState, 0});
    if (command.voltage)
        settings.push_back({SettingKind::VoltagePreset, *command.voltage});
    if (command.current)
        settings.push_back({SettingKind::CurrentPreset, *command.current});
    if (command.output && *command.output)
        settings.push_back({SettingKind::OutputState, 1});
    if (command.pcControl && !*command.pcControl)
        settings.push_back({SettingKind::ControlMode, 0});
    return settings;
}

SupplyChannel::SupplyChannel(core::Loop& loop, int port, std::chrono::milliseconds period,
                             Events events)
    : loop_(loop), events_(std::move(events)) {
    core::PollerOptions options;
    options.port = port;
    options.pollInterval = period;
    options.replyTimeout = kReplyTimeout;
    options.lostAfter = LostAfter(period);
    core::SupplyPoller::Handlers handlers;
    handlers.identified = [this](const core::SupplyIdentity& identity) {
        if (events_.identity)
            events_.identity(identity);
        if (poller_->Up())
            Change(SupplyState::Online);
    };
    // Online takes both a good reply and the model (for the limits of a command).
    handlers.linkChanged = [this](bool up) {
        if (!up)
            Change(SupplyState::Lost);
        else if (poller_->Identified())
            Change(SupplyState::Online);
    };
    handlers.status = [this](const core::SupplyStatus& status) {
        const auto received = std::chrono::system_clock::now();
        if (state_ == SupplyState::Online && events_.status)
            events_.status(status, received);
    };
    handlers.message = [this](const std::string& text) {
        // A supply that stays away would repeat the same line on every retry.
        if (text != lastMessage_ && events_.notice)
            events_.notice(text);
        lastMessage_ = text;
    };
    poller_ = std::make_unique<core::SupplyPoller>(loop_, options, std::move(handlers));
}

SupplyChannel::~SupplyChannel() {
    loop_.Cancel(lostTimer_);
}

void SupplyChannel::Start() {
    poller_->Start();
    // A supply that never answers is lost too, once the lost time is over.
    lostTimer_ = loop_.CallAfter(poller_->Options().lostAfter, [this] {
        lostTimer_ = 0;
        if (state_ == SupplyState::Unknown)
            Change(SupplyState::Lost);
    });
}

void SupplyChannel::Change(SupplyState state) {
    if (state == state_)
        return;
    state_ = state;
    lastMessage_.clear();
    if (events_.notice) {
        const core::SupplyIdentity& identity = poller_->Identity();
        if (state == SupplyState::Online)
            events_.notice(
                "model " + identity.model + ", version " + identity.version + " answers" +
                (identity.limits ? "" : " (not in the model table: values are refused)"));
        else
            events_.notice("does not answer");
    }
    if (events_.state)
        events_.state(state);
}

SetLimits SupplyChannel::Limits() const {
    const core::SupplyIdentity& identity = poller_->Identity();
    SetLimits limits;
    limits.model = identity.model;
    if (identity.limits) {
        limits.voltageMax = identity.limits->maxVoltage;
        limits.currentMax = identity.limits->maxCurrent;
    }
    return limits;
}

void SupplyChannel::Command(const SetCommand& command, Done done) {
    if (state_ != SupplyState::Online || !poller_->Up()) {
        done("the supply is not answering");
        return;
    }
    SendNext(std::make_shared<std::vector<core::Setting>>(SettingsOf(command)), 0, std::move(done));
}

void SupplyChannel::SendNext(std::shared_ptr<std::vector<core::Setting>> settings, std::size_t next,
                             Done done) {
    if (next == settings->size()) {
        done("");
        return;
    }
    const core::Setting setting = (*settings)[next];
    poller_->Send(setting, [this, settings, next, done = std::move(done),
                            setting](core::CommandOutcome outcome) mutable {
        if (outcome != core::CommandOutcome::Done) {
            // The settings before this one stay taken; the error names this one.
            done(std::string(KeyOf(setting.kind)) + ": " + core::CommandOutcomeText(outcome));
            return;
        }
        SendNext(std::move(settings), next + 1, std::move(done));
    });
}

} // namespace ln::mqtt

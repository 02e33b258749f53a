#include "bridge/Bridge.h"

#include "bridge/Messages.h"

namespace ln::mqtt {
namespace {

// Retained topics and results are wanted once each; readings come again soon
// and would only pile up behind a slow broker if they were acknowledged.
constexpr int kQosOnce = 1;
constexpr int kQosReading = 0;
constexpr auto kCloseLimit = std::chrono::milliseconds(2000);

const char* const kOnline = "online";
const char* const kOffline = "offline";

} // namespace

Bridge::Bridge(core::Loop& loop, BrokerConnection& broker, TopicNames topics,
               std::vector<BridgeSupply> supplies, std::chrono::milliseconds period,
               std::function<void(const std::string&)> notice)
    : loop_(loop), broker_(broker), topics_(std::move(topics)), notice_(std::move(notice)) {
    for (BridgeSupply& config : supplies) {
        auto supply = std::make_unique<Supply>();
        supply->config = std::move(config);
        Supply* self = supply.get();
        SupplyChannel::Events events;
        events.state = [this, self](SupplyState) { PublishState(*self); };
        events.identity = [this, self](const core::SupplyIdentity& identity) {
            self->info =
                InfoMessage(identity.model, identity.version, self->config.port, identity.limits);
            PublishInfo(*self);
        };
        events.status = [this, self](const core::SupplyStatus& status,
                                     std::chrono::system_clock::time_point received) {
            // Not connected: dropped, so a broker that comes back gets news, not a backlog.
            broker_.Publish(topics_.Status(self->config.name), StatusMessage(status, received),
                            kQosReading, false);
        };
        events.notice = [this, self](const std::string& text) {
            Say(self->config.name + " on COM" + std::to_string(self->config.port) + ": " + text);
        };
        supply->channel =
            std::make_unique<SupplyChannel>(loop_, supply->config.port, period, std::move(events));
        supplies_.push_back(std::move(supply));
    }
    broker_.Subscribe(topics_.SetFilter(), kQosOnce);
}

Bridge::~Bridge() = default;

void Bridge::Say(const std::string& text) const {
    if (notice_)
        notice_(text);
}

void Bridge::Start() {
    for (auto& supply : supplies_)
        supply->channel->Start();
}

void Bridge::Stop() {
    // An expected supply says so even before it answered: a bridge killed
    // before this one may have left its "online" behind.
    for (auto& supply : supplies_) {
        if (!supply->state.empty() || supply->config.expected)
            broker_.Publish(topics_.State(supply->config.name), kOffline, kQosOnce, true);
    }
    broker_.Publish(topics_.Bridge(), kOffline, kQosOnce, true);
    broker_.Close(kCloseLimit);
    // Each poller closes its port as it goes.
    supplies_.clear();
}

void Bridge::OnConnected() {
    if (supplies_.empty())
        return; // stopped
    broker_.Publish(topics_.Bridge(), kOnline, kQosOnce, true);
    // A broker that restarted without persistence has forgotten what was retained.
    for (auto& supply : supplies_) {
        PublishInfo(*supply);
        PublishState(*supply);
    }
}

void Bridge::PublishState(Supply& supply) {
    const SupplyState state = supply.channel->State();
    if (state == SupplyState::Unknown)
        return;
    // A supply --search tries is announced once it has been found.
    if (state == SupplyState::Lost && supply.state.empty() && !supply.config.expected)
        return;
    supply.state = SupplyStateName(state);
    broker_.Publish(topics_.State(supply.config.name), supply.state, kQosOnce, true);
}

void Bridge::PublishInfo(Supply& supply) {
    if (!supply.info.empty())
        broker_.Publish(topics_.Info(supply.config.name), supply.info, kQosOnce, true);
}

void Bridge::PublishResult(const std::string& name, const nlohmann::json& id,
                           const std::string& error) {
    broker_.Publish(topics_.Result(name), ResultMessage(id, error), kQosOnce, false);
}

Bridge::Supply* Bridge::Find(const std::string& name) {
    for (auto& supply : supplies_)
        if (supply->config.name == name)
            return supply.get();
    return nullptr;
}

void Bridge::OnMessage(const std::string& topic, std::string_view payload) {
    const auto name = topics_.SupplyOfSet(topic);
    if (!name)
        return;
    Supply* supply = Find(*name);
    if (supply == nullptr) {
        const SetDecoding decoding = DecodeSetCommand(payload, SetLimits{});
        PublishResult(*name, decoding.command.id, "no supply called \"" + *name + "\" here");
        return;
    }
    SetDecoding decoding = DecodeSetCommand(payload, supply->channel->Limits());
    // A supply that is away has no limits to check against and takes nothing.
    if (supply->channel->State() != SupplyState::Online)
        decoding.error = "the supply is not answering";
    if (!decoding.error.empty()) {
        PublishResult(*name, decoding.command.id, decoding.error);
        return;
    }
    supply->channel->Command(
        decoding.command, [this, name = *name, id = decoding.command.id](const std::string& error) {
            PublishResult(name, id, error);
        });
}

} // namespace ln::mqtt

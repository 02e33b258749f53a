// The bridge: the supplies' channels on one side, the broker on the other,
// all on one loop. It decides what goes to which topic and when: retained
// state and info whenever they change and again on every (re)connect, one
// status message per reading while connected (dropped otherwise), and one
// result per command.
#pragma once

#include "bridge/SupplyChannel.h"
#include "bridge/TopicNames.h"
#include "broker/BrokerConnection.h"
#include "core/Loop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ln::mqtt {

struct BridgeSupply {
    int port = 0;
    std::string name;
    // Published as lost before it ever answered: a supply the user named
    // with --port is expected; one --search merely tries is not.
    bool expected = true;
};

class Bridge {
public:
    Bridge(core::Loop& loop, BrokerConnection& broker, TopicNames topics,
           std::vector<BridgeSupply> supplies, std::chrono::milliseconds period,
           std::function<void(const std::string&)> notice);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Starts every supply's polling; the broker is started by its owner.
    void Start();
    // A clean end: every state and the bridge's own topic say "offline",
    // then the broker connection is closed and the ports after it.
    void Stop();

    // The broker's events, wired by the owner.
    void OnConnected();
    void OnMessage(const std::string& topic, std::string_view payload);

private:
    struct Supply {
        BridgeSupply config;
        std::unique_ptr<SupplyChannel> channel;
        std::string state; // the retained state as last published ("" none yet)
        std::string info;  // the retained info as last made ("" none yet)
    };

    void PublishState(Supply& supply);
    void PublishInfo(Supply& supply);
    void PublishResult(const std::string& name, const nlohmann::json& id, const std::string& error);
    Supply* Find(const std::string& name);
    void Say(const std::string& text) const;

    core::Loop& loop_;
    BrokerConnection& broker_;
    TopicNames topics_;
    std::function<void(const std::string&)> notice_;
    std::vector<std::unique_ptr<Supply>> supplies_;
};

} // namespace ln::mqtt

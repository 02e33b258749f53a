// One supply of the bridge: the core's poller for its port, its state as the
// topics show it, and commands run as a chain of settings.
//
// The poller keeps the supply in view (its own link and port, polled on the
// shared loop, found again by the core's reconnect rule), so a supply that
// is unplugged or switched off costs the others nothing. Here a command
// becomes settings in an order that is safe for the load, sent one after the
// other; the first refusal ends the command and names the setting refused.
#pragma once

#include "bridge/SetCommand.h"
#include "core/Loop.h"
#include "core/SupplyPoller.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ln::mqtt {

enum class SupplyState {
    Unknown, // not answered yet, and not missing long enough to call it lost
    Online,
    Lost,
};

// "online", "lost"; "" for Unknown.
const char* SupplyStateName(SupplyState state);

// A command's settings in the order they are sent: PC control first when it
// is taken and last when it is given up; the output off before and on after
// new set-points.
std::vector<core::Setting> SettingsOf(const SetCommand& command);

// The command's key for a setting ("voltage", "pc_control", ...).
const char* KeyOf(core::SettingKind kind);

class SupplyChannel {
public:
    struct Events {
        std::function<void(SupplyState)> state;
        std::function<void(const core::SupplyIdentity&)> identity;
        // Each reading while the supply is online, with the moment it came in.
        std::function<void(const core::SupplyStatus&, std::chrono::system_clock::time_point)>
            status;
        std::function<void(const std::string&)> notice;
    };
    // "" when every setting was taken, else why not.
    using Done = std::function<void(const std::string& error)>;

    // Polls COM`port` once per `period`. Throws SupplyLinkError when the
    // link cannot be made.
    SupplyChannel(core::Loop& loop, int port, std::chrono::milliseconds period, Events events);
    ~SupplyChannel();
    SupplyChannel(const SupplyChannel&) = delete;
    SupplyChannel& operator=(const SupplyChannel&) = delete;

    void Start();

    SupplyState State() const { return state_; }
    // What a command is checked against.
    SetLimits Limits() const;

    // Refused at once (never queued) unless the supply is online.
    void Command(const SetCommand& command, Done done);

private:
    void Change(SupplyState state);
    void SendNext(std::shared_ptr<std::vector<core::Setting>> settings, std::size_t next,
                  Done done);

    core::Loop& loop_;
    Events events_;
    std::unique_ptr<core::SupplyPoller> poller_;
    core::Loop::Id lostTimer_ = 0;
    SupplyState state_ = SupplyState::Unknown;
    std::string lastMessage_;
};

} // namespace ln::mqtt

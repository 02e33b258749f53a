// Runs a BrokerConnection on the core's loop: its socket watched for reading,
// for writing only while the library has something queued, and its timer.
// The socket changes with every reconnect, so the watches follow it.
#pragma once

#include "broker/BrokerConnection.h"
#include "core/Loop.h"

namespace ln::mqtt {

class BrokerOnLoop {
public:
    BrokerOnLoop(core::Loop& loop, BrokerConnection& broker);
    ~BrokerOnLoop();
    BrokerOnLoop(const BrokerOnLoop&) = delete;
    BrokerOnLoop& operator=(const BrokerOnLoop&) = delete;

    // Brings the watches in line with the connection; called after anything
    // that may have changed its socket or queued output.
    void Sync();

private:
    void Disarm();

    core::Loop& loop_;
    BrokerConnection& broker_;
    int fd_ = -1;
    core::Loop::Id readWatch_ = 0;
    core::Loop::Id writeWatch_ = 0;
    core::Loop::Id timer_ = 0;
    BrokerConnection::Clock::time_point timerAt_{};
};

} // namespace ln::mqtt

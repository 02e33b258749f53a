// One connection to the MQTT broker through libmosquitto, run on the caller's
// loop (no thread of the library's): the owner watches Socket() for reading,
// and for writing while WantsWrite(), and calls Tick() by NextDeadline().
//
// The connection keeps itself up: a refused or lost connection is tried again
// after a back-off pause, and every subscription is renewed on each connect.
// While it is down, Publish() drops what it is given; the owner republishes
// its retained topics from the Connected event, so nothing stale is queued.
#pragma once

#include "bridge/ReconnectBackoff.h"

#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace ln::mqtt {

class BrokerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BrokerSettings {
    std::string host = "127.0.0.1";
    int port = 1883;
    std::string clientId;
    std::string username; // empty: no login
    std::string password;
    std::string cafile; // empty: plain TCP
    int keepAliveSeconds = 30;
    // The last will: published (retained) by the broker when the connection
    // ends without a DISCONNECT.
    std::string willTopic;
    std::string willPayload;
};

class BrokerConnection {
public:
    using Clock = std::chrono::steady_clock;
    struct Events {
        std::function<void()> connected;
        std::function<void(const std::string& topic, std::string_view payload)> message;
        // Lines for the user: connected, lost, refused.
        std::function<void(const std::string&)> notice;
        // Output was queued or the socket may have changed: the loop's
        // watches need a look (BrokerOnLoop::Sync).
        std::function<void()> activity;
    };

    // Throws BrokerError when the settings cannot be used (a CA file that
    // cannot be read, a client the library refuses).
    BrokerConnection(BrokerSettings settings, Events events,
                     ReconnectBackoff backoff = ReconnectBackoff());
    ~BrokerConnection();
    BrokerConnection(const BrokerConnection&) = delete;
    BrokerConnection& operator=(const BrokerConnection&) = delete;

    // The first connection attempt.
    void Start();

    int Socket() const;
    bool WantsWrite() const;
    void OnReadable();
    void OnWritable();
    void Tick();
    Clock::time_point NextDeadline() const;

    // The broker has accepted the connection and it has not been lost since.
    bool Connected() const { return connected_; }
    // False, and nothing kept, when not connected.
    bool Publish(const std::string& topic, std::string_view payload, int qos, bool retain);
    // Kept for the life of the connection and renewed on every reconnect.
    void Subscribe(const std::string& filter, int qos);

    // Waits until the broker has acknowledged the messages published with
    // QoS 1 (the caller's last words), then sends a DISCONNECT, so that the
    // broker keeps the will to itself; waits at most `limit` in all.
    void Close(std::chrono::milliseconds limit);

private:
    static void OnConnect(mosquitto*, void* self, int code);
    static void OnDisconnect(mosquitto*, void* self, int code);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnPublish(mosquitto*, void* self, int messageId);
    // One round of the socket for Close(); false when the time is up or the
    // socket is gone.
    bool PumpUntil(Clock::time_point until);

    void Attempt();
    void ScheduleRetry(const std::string& why);
    void Say(const std::string& text) const;
    void Activity() const;
    std::string Where() const;

    BrokerSettings settings_;
    Events events_;
    ReconnectBackoff backoff_;
    mosquitto* client_ = nullptr;
    std::vector<std::pair<std::string, int>> subscriptions_;
    std::set<int> unacknowledged_; // QoS 1 publishes the broker has not confirmed
    bool started_ = false;
    bool everConnected_ = false;
    bool connected_ = false;
    bool closing_ = false;
    bool retryPending_ = false;
    Clock::time_point retryAt_{};
};

} // namespace ln::mqtt

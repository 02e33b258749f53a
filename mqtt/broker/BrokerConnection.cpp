#include "broker/BrokerConnection.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <unistd.h>

namespace ln::mqtt {
namespace {

// libmosquitto's global set-up, once per process, before the first client.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// Keep-alive pings and retries of unacknowledged messages are the library's
// work in loop_misc; it needs a call about once a second.
constexpr std::chrono::seconds kMiscEvery{1};

std::string LibraryError(int code) {
    if (code == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return mosquitto_strerror(code);
}

} // namespace

BrokerConnection::BrokerConnection(BrokerSettings settings, Events events, ReconnectBackoff backoff)
    : settings_(std::move(settings)), events_(std::move(events)), backoff_(backoff) {
    InitLibrary();
    client_ = mosquitto_new(settings_.clientId.empty() ? nullptr : settings_.clientId.c_str(), true,
                            this);
    if (client_ == nullptr)
        throw BrokerError("the MQTT client could not be made: " + LibraryError(MOSQ_ERR_ERRNO));
    mosquitto_connect_callback_set(client_, &BrokerConnection::OnConnect);
    mosquitto_disconnect_callback_set(client_, &BrokerConnection::OnDisconnect);
    mosquitto_message_callback_set(client_, &BrokerConnection::OnMessage);
    mosquitto_publish_callback_set(client_, &BrokerConnection::OnPublish);
    int code = MOSQ_ERR_SUCCESS;
    if (!settings_.username.empty())
        code = mosquitto_username_pw_set(client_, settings_.username.c_str(),
                                         settings_.password.empty() ? nullptr
                                                                    : settings_.password.c_str());
    if (code == MOSQ_ERR_SUCCESS && !settings_.cafile.empty()) {
        if (::access(settings_.cafile.c_str(), R_OK) != 0) {
            const std::string why = std::strerror(errno);
            mosquitto_destroy(client_);
            throw BrokerError(settings_.cafile + ": " + why);
        }
        code = mosquitto_tls_set(client_, settings_.cafile.c_str(), nullptr, nullptr, nullptr,
                                 nullptr);
    }
    if (code == MOSQ_ERR_SUCCESS && !settings_.willTopic.empty())
        code = mosquitto_will_set(client_, settings_.willTopic.c_str(),
                                  static_cast<int>(settings_.willPayload.size()),
                                  settings_.willPayload.data(), 1, true);
    if (code != MOSQ_ERR_SUCCESS) {
        const std::string why = LibraryError(code);
        mosquitto_destroy(client_);
        throw BrokerError("the MQTT client could not be set up: " + why);
    }
}

BrokerConnection::~BrokerConnection() {
    mosquitto_destroy(client_);
}

std::string BrokerConnection::Where() const {
    return settings_.host + ":" + std::to_string(settings_.port);
}

void BrokerConnection::Say(const std::string& text) const {
    if (events_.notice)
        events_.notice(text);
}

void BrokerConnection::Activity() const {
    if (events_.activity)
        events_.activity();
}

void BrokerConnection::Start() {
    if (started_)
        return;
    started_ = true;
    Attempt();
}

void BrokerConnection::Attempt() {
    retryPending_ = false;
    // The TCP connection is made without blocking; only the host name lookup
    // may wait, and a lab names its broker by a local name or an address.
    const int code = everConnected_ || retryAt_ != Clock::time_point{}
                         ? mosquitto_reconnect_async(client_)
                         : mosquitto_connect_async(client_, settings_.host.c_str(), settings_.port,
                                                   settings_.keepAliveSeconds);
    if (code != MOSQ_ERR_SUCCESS)
        ScheduleRetry(LibraryError(code));
    Activity();
}

void BrokerConnection::ScheduleRetry(const std::string& why) {
    connected_ = false;
    if (closing_)
        return;
    const auto delay = backoff_.NextDelay();
    retryPending_ = true;
    retryAt_ = Clock::now() + delay;
    Say("broker " + Where() + ": " + why + "; trying again in " +
        std::to_string((delay.count() + 999) / 1000) + " s");
}

int BrokerConnection::Socket() const {
    return mosquitto_socket(client_);
}

bool BrokerConnection::WantsWrite() const {
    return mosquitto_want_write(client_);
}

void BrokerConnection::OnReadable() {
    if (Socket() >= 0)
        mosquitto_loop_read(client_, 1);
}

void BrokerConnection::OnWritable() {
    if (Socket() >= 0)
        mosquitto_loop_write(client_, 1);
}

void BrokerConnection::Tick() {
    if (retryPending_) {
        if (Clock::now() >= retryAt_)
            Attempt();
        return;
    }
    if (Socket() >= 0)
        mosquitto_loop_misc(client_);
}

BrokerConnection::Clock::time_point BrokerConnection::NextDeadline() const {
    const auto now = Clock::now();
    if (retryPending_)
        return std::max(retryAt_, now);
    return now + kMiscEvery;
}

bool BrokerConnection::Publish(const std::string& topic, std::string_view payload, int qos,
                               bool retain) {
    if (!connected_)
        return false;
    int messageId = 0;
    const int code =
        mosquitto_publish(client_, &messageId, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), qos, retain);
    if (code == MOSQ_ERR_SUCCESS && qos > 0)
        unacknowledged_.insert(messageId);
    Activity();
    return code == MOSQ_ERR_SUCCESS;
}

void BrokerConnection::Subscribe(const std::string& filter, int qos) {
    subscriptions_.emplace_back(filter, qos);
    if (connected_)
        mosquitto_subscribe(client_, nullptr, filter.c_str(), qos);
    Activity();
}

bool BrokerConnection::PumpUntil(Clock::time_point until) {
    const auto now = Clock::now();
    if (Socket() < 0 || now >= until)
        return false;
    pollfd fd{Socket(), static_cast<short>(POLLIN | (WantsWrite() ? POLLOUT : 0)), 0};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0)
        return false;
    if ((fd.revents & POLLOUT) != 0)
        mosquitto_loop_write(client_, 1);
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && Socket() >= 0)
        mosquitto_loop_read(client_, 1);
    return true;
}

void BrokerConnection::Close(std::chrono::milliseconds limit) {
    closing_ = true;
    retryPending_ = false;
    if (!connected_)
        return;
    const auto until = Clock::now() + limit;
    // Closing with acknowledgements still unread would reset the connection,
    // and a reset drops the DISCONNECT with it: the broker would publish the
    // will after all.
    while (!unacknowledged_.empty() && PumpUntil(until)) {
    }
    mosquitto_disconnect(client_);
    // The library closes the socket once the DISCONNECT is out.
    while (Socket() >= 0 && PumpUntil(until)) {
    }
    connected_ = false;
}

void BrokerConnection::OnConnect(mosquitto*, void* context, int code) {
    auto* self = static_cast<BrokerConnection*>(context);
    if (code != 0) {
        // The broker closes the connection after a refusal; the disconnect
        // callback schedules the retry, the reason is said here.
        self->Say("broker " + self->Where() +
                  " refused the connection: " + mosquitto_connack_string(code));
        return;
    }
    self->connected_ = true;
    self->everConnected_ = true;
    self->backoff_.Reset();
    self->Say("connected to broker " + self->Where());
    for (const auto& [filter, qos] : self->subscriptions_)
        mosquitto_subscribe(self->client_, nullptr, filter.c_str(), qos);
    if (self->events_.connected)
        self->events_.connected();
}

void BrokerConnection::OnDisconnect(mosquitto*, void* context, int code) {
    auto* self = static_cast<BrokerConnection*>(context);
    self->connected_ = false;
    // Clean sessions: nothing sent before is acknowledged on the next connection.
    self->unacknowledged_.clear();
    if (self->closing_)
        return;
    self->ScheduleRetry(code == MOSQ_ERR_SUCCESS ? "disconnected" : "lost: " + LibraryError(code));
}

void BrokerConnection::OnPublish(mosquitto*, void* context, int messageId) {
    static_cast<BrokerConnection*>(context)->unacknowledged_.erase(messageId);
}

void BrokerConnection::OnMessage(mosquitto*, void* context, const mosquitto_message* message) {
    auto* self = static_cast<BrokerConnection*>(context);
    if (self->events_.message && message->topic != nullptr)
        self->events_.message(message->topic,
                              std::string_view(static_cast<const char*>(message->payload),
                                               static_cast<std::size_t>(message->payloadlen)));
}

} // namespace ln::mqtt

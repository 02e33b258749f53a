#include "server/ScpiServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ln::scpi {
namespace {

std::string PeerText(const sockaddr_storage& address, socklen_t length) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    if (address.ss_family == AF_INET6)
        return "[" + std::string(host) + "]:" + service;
    return std::string(host) + ":" + service;
}

} // namespace

ScpiServer::ScpiServer(Listener listener, ISupplyAccess& supply, Identity identity, Log log,
                       ServerLimits limits)
    : listener_(std::move(listener)), supply_(supply), identity_(std::move(identity)),
      log_(std::move(log)), limits_(limits) {}

ScpiServer::~ScpiServer() {
    for (auto& connection : connections_) {
        close(connection->fd);
        connection->closed = true;
    }
    close(listener_.fd);
}

void ScpiServer::AppendPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listener_.fd, POLLIN, 0});
    for (const auto& connection : connections_) {
        short events = 0;
        if (!connection->inputClosed && connection->queuedLines < limits_.maxQueuedLines)
            events |= POLLIN;
        if (!connection->output.empty())
            events |= POLLOUT;
        fds.push_back({connection->fd, events, 0});
    }
}

void ScpiServer::HandleReady(const std::vector<pollfd>& fds, std::size_t first) {
    // Connections opened or closed below do not disturb the entries handed out.
    const auto connections = connections_;
    if (first < fds.size() && (fds[first].revents & POLLIN) != 0)
        Accept();
    for (std::size_t i = 0; i < connections.size() && first + 1 + i < fds.size(); ++i) {
        const auto& connection = connections[i];
        const short revents = fds[first + 1 + i].revents;
        if (connection->closed || revents == 0)
            continue;
        if ((revents & POLLOUT) != 0)
            Flush(connection);
        if (connection->closed)
            continue;
        if (!connection->inputClosed && (revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            Read(connection);
        else if (connection->inputClosed && (revents & (POLLHUP | POLLERR)) != 0)
            Close(connection, ""); // gone both ways: its answers have nowhere to go
    }
    Sweep();
}

void ScpiServer::Service() {
    RunQueue();
    for (const auto& connection : connections_) {
        if (!connection->closed && !connection->output.empty())
            Flush(connection);
        // A client that said all it had to say goes once it has its answers.
        if (!connection->closed && connection->inputClosed && connection->queuedLines == 0 &&
            connection->output.empty() && !connection->session->Busy())
            Close(connection, "");
    }
    Sweep();
}

void ScpiServer::Accept() {
    while (true) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(listener_.fd, reinterpret_cast<sockaddr*>(&address), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return; // EAGAIN, or a client that left before it was accepted
        const std::string peer = PeerText(address, length);
        if (connections_.size() >= limits_.maxClients) {
            log_("refused " + peer + ": already " + std::to_string(limits_.maxClients) +
                 " clients");
            close(fd);
            continue;
        }
        // Answers are short and awaited one by one: send each at once.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (limits_.socketSendBuffer > 0)
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &limits_.socketSendBuffer,
                       sizeof limits_.socketSendBuffer);
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connection->peer = peer;
        connection->session = std::make_shared<ScpiSession>(supply_, identity_);
        connections_.push_back(connection);
        log_("client " + peer + " connected");
    }
}

void ScpiServer::Read(const std::shared_ptr<Connection>& connection) {
    char buffer[65536];
    const ssize_t received = recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return;
        Close(connection, std::strerror(errno));
        return;
    }
    std::vector<InputLine> lines;
    if (received == 0) {
        connection->inputClosed = true;
        // A last command without its newline still counts.
        connection->input.Feed("\n", lines);
        if (!lines.empty() && !lines.back().overrun && lines.back().text.empty())
            lines.pop_back();
    } else {
        connection->input.Feed(std::string_view(buffer, static_cast<std::size_t>(received)), lines);
    }
    for (InputLine& line : lines) {
        ++connection->queuedLines;
        queue_.push_back({connection, std::move(line)});
    }
}

void ScpiServer::Flush(const std::shared_ptr<Connection>& connection) {
    while (!connection->output.empty()) {
        const ssize_t sent = send(connection->fd, connection->output.data(),
                                  connection->output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                Close(connection, std::strerror(errno));
                return;
            }
            break;
        }
        connection->output.erase(0, static_cast<std::size_t>(sent));
    }
    if (connection->output.size() > limits_.maxPendingOutput)
        Close(connection, "it stopped reading its answers");
}

void ScpiServer::Close(const std::shared_ptr<Connection>& connection, const std::string& why) {
    if (connection->closed)
        return;
    close(connection->fd);
    connection->closed = true;
    connection->output.clear();
    log_("client " + connection->peer + " disconnected" + (why.empty() ? "" : ": " + why));
}

void ScpiServer::Sweep() {
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const auto& c) { return c->closed; }),
                       connections_.end());
}

void ScpiServer::RunQueue() {
    while (!lineRunning_ && !queue_.empty()) {
        QueuedLine item = std::move(queue_.front());
        queue_.pop_front();
        const auto connection = item.connection;
        --connection->queuedLines;
        if (connection->closed)
            continue;
        if (item.line.overrun) {
            connection->session->ReportOverrun();
            continue;
        }
        const ParsedLine parsed = ParseLine(item.line.text);
        lineRunning_ = true;
        connection->session->Run(parsed, [this, connection](const std::string& answers) {
            lineRunning_ = false;
            if (connection->closed || answers.empty())
                return;
            connection->output += answers;
            connection->output += '\n';
        });
    }
}

} // namespace ln::scpi

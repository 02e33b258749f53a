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

bool AsksSomething(const ParsedLine& line) {
    return std::any_of(line.commands.begin(), line.commands.end(),
                       [](const Command& command) { return command.query; });
}

} // namespace

ScpiServer::ScpiServer(Listener listener, ISupplyAccess& supply, Identity identity, Log log,
                       ServerLimits limits, Now now)
    : listener_(std::move(listener)), supply_(supply), identity_(std::move(identity)),
      log_(std::move(log)), limits_(limits), now_(std::move(now)) {}

ScpiServer::~ScpiServer() {
    for (auto& connection : connections_) {
        close(connection->fd);
        connection->closed = true;
    }
    close(listener_.fd);
}

bool ScpiServer::Readable(const Connection& connection) const {
    return !connection.inputClosed && connection.unread.empty() &&
           connection.lines.size() < limits_.maxQueuedLines;
}

void ScpiServer::AppendPollFds(std::vector<pollfd>& fds) const {
    fds.push_back({listener_.fd, POLLIN, 0});
    for (const auto& connection : connections_) {
        short events = 0;
        if (Readable(*connection))
            events |= POLLIN;
        // Asked for even while the socket is not read, so that a client that
        // closed with lines still queued is noticed.
        if (!connection->inputClosed && !connection->peerClosed)
            events |= POLLRDHUP;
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
        if ((revents & POLLRDHUP) != 0)
            connection->peerClosed = true;
        if ((revents & POLLOUT) != 0)
            Flush(connection);
        if (connection->closed)
            continue;
        if (Readable(*connection) && (revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            Read(connection);
        else if (connection->inputClosed && (revents & (POLLHUP | POLLERR)) != 0)
            Close(connection, ""); // gone both ways: its answers have nowhere to go
    }
    Sweep();
}

void ScpiServer::Service() {
    RunLines();
    const auto now = now_();
    for (const auto& connection : connections_) {
        if (!connection->closed && !connection->output.empty())
            Flush(connection);
        if (connection->closed)
            continue;
        const bool idle =
            connection->lines.empty() && connection->unread.empty() && !connection->session->Busy();
        // A client that said all it had to say goes once it has its answers.
        if (idle && connection->inputClosed && connection->output.empty())
            Close(connection, "");
        else if (idle && limits_.idleTimeout.count() > 0 &&
                 now - connection->lastHeard >= limits_.idleTimeout)
            Close(connection, "idle for " +
                                  std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                                     limits_.idleTimeout)
                                                     .count()) +
                                  " s");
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
            Refuse(fd, peer);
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
        connection->lastHeard = now_();
        connection->session = std::make_shared<ScpiSession>(supply_, identity_);
        connections_.push_back(connection);
        log_("client " + peer + " connected");
    }
}

void ScpiServer::Refuse(int fd, const std::string& peer) {
    const std::string why = "already " + std::to_string(limits_.maxClients) + " clients";
    log_("refused " + peer + ": " + why);
    // Said as an error line, so that a client reading an answer learns why
    // rather than timing out.
    ErrorQueue error;
    error.Push(kSystemError, why);
    const std::string line = error.PopFormatted() + "\n";
    send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // The line must not be overtaken by a reset: finish sending, and leave
    // nothing unread behind the close.
    shutdown(fd, SHUT_WR);
    char discard[512];
    while (recv(fd, discard, sizeof discard, MSG_DONTWAIT) > 0) {
    }
    close(fd);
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
    if (received == 0) {
        connection->inputClosed = true;
        connection->peerClosed = true;
        // A last command without its newline still counts.
        std::vector<InputLine> last;
        connection->input.Feed("\n", last);
        for (InputLine& line : last) {
            if (line.overrun || !line.text.empty())
                connection->lines.push_back({ParseLine(line.text), line.overrun});
        }
        return;
    }
    connection->lastHeard = now_();
    connection->unread.assign(buffer, static_cast<std::size_t>(received));
    CutLines(*connection);
}

void ScpiServer::CutLines(Connection& connection) {
    // Line by line, only as far as the queue has room: one read may hold
    // thousands of short lines.
    std::vector<InputLine> lines;
    std::size_t taken = 0;
    while (taken < connection.unread.size() && connection.lines.size() < limits_.maxQueuedLines) {
        const std::size_t newline = connection.unread.find('\n', taken);
        const std::size_t end =
            newline == std::string::npos ? connection.unread.size() : newline + 1;
        lines.clear();
        connection.input.Feed(std::string_view(connection.unread).substr(taken, end - taken),
                              lines);
        taken = end;
        for (InputLine& line : lines)
            connection.lines.push_back({ParseLine(line.text), line.overrun});
    }
    connection.unread.erase(0, taken);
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
    // What it still had queued is dropped: nobody is there to hear the answers.
    connection->lines.clear();
    connection->unread.clear();
    log_("client " + connection->peer + " disconnected" + (why.empty() ? "" : ": " + why));
}

void ScpiServer::Sweep() {
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const auto& c) { return c->closed; }),
                       connections_.end());
}

bool ScpiServer::Abandoned(const Connection& connection) const {
    // A client that only half-closed still reads the answers to what it sent;
    // one that has gone entirely cannot be told apart until an answer is
    // refused. Lines that ask nothing, from a client that has closed, are
    // therefore not run: their outcome could reach nobody. The bytes not yet
    // read from the socket are not looked at.
    if (!connection.peerClosed)
        return false;
    if (connection.unread.find('?') != std::string::npos)
        return false;
    return std::none_of(connection.lines.begin(), connection.lines.end(),
                        [](const QueuedLine& line) { return AsksSomething(line.parsed); });
}

void ScpiServer::RunLines() {
    // Turns: each client with a line ready runs one, then the next client;
    // rounds go on while any client still has one. A line that waits for the
    // supply leaves its client out until it ends.
    bool ranAny = true;
    while (ranAny) {
        ranAny = false;
        const auto connections = connections_;
        for (const auto& connection : connections) {
            if (connection->closed || connection->session->Busy() || connection->lines.empty())
                continue;
            if (Abandoned(*connection)) {
                Close(connection, "it left with " + std::to_string(connection->lines.size()) +
                                      " lines not run");
                continue;
            }
            RunLine(connection);
            ranAny = true;
        }
    }
}

void ScpiServer::RunLine(const std::shared_ptr<Connection>& connection) {
    QueuedLine item = std::move(connection->lines.front());
    connection->lines.pop_front();
    CutLines(*connection);
    if (item.overrun) {
        connection->session->ReportOverrun();
        return;
    }
    // The session keeps this callback while a setting waits for the supply; a
    // weak reference keeps the connection and its session from holding each
    // other alive once the server lets go of both.
    std::weak_ptr<Connection> weak = connection;
    connection->session->Run(item.parsed, [weak](const std::string& answers) {
        const std::shared_ptr<Connection> alive = weak.lock();
        if (!alive || alive->closed || answers.empty())
            return;
        alive->output += answers;
        alive->output += '\n';
    });
}

} // namespace ln::scpi

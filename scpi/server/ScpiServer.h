// The socket side of ln4300-scpi: accepts clients, cuts what they send into
// lines and runs the lines one at a time, across all clients, in the order they
// arrived, so the one supply sees one command after another. Answers are
// queued per client; a client that lets them pile up is disconnected rather
// than waited for.
#pragma once

#include "parser/LineAssembler.h"
#include "server/ListenAddress.h"
#include "server/ScpiSession.h"

#include <deque>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace ln::scpi {

struct ServerLimits {
    std::size_t maxClients = 32;
    std::size_t maxQueuedLines = 64;        // per client; beyond it the socket is not read
    std::size_t maxPendingOutput = 1 << 18; // bytes of unread answers per client
    // The socket's own send buffer: answers are short, so a client that reads
    // them needs little, and one that does not is noticed before the kernel
    // has buffered megabytes for it.
    int socketSendBuffer = 1 << 16;
};

class ScpiServer {
public:
    using Log = std::function<void(const std::string&)>;

    // Takes over the listener's descriptor.
    ScpiServer(Listener listener, ISupplyAccess& supply, Identity identity, Log log,
               ServerLimits limits = {});
    ~ScpiServer();
    ScpiServer(const ScpiServer&) = delete;
    ScpiServer& operator=(const ScpiServer&) = delete;

    const std::string& Address() const { return listener_.address; }
    std::size_t ClientCount() const { return connections_.size(); }

    // Appends the descriptors to watch; HandleReady() then takes the same
    // entries, starting at `first`, after poll() filled them in.
    void AppendPollFds(std::vector<pollfd>& fds) const;
    void HandleReady(const std::vector<pollfd>& fds, std::size_t first);
    // Runs waiting lines and sends waiting answers; call once per loop turn.
    void Service();

private:
    struct Connection {
        int fd = -1;
        std::string peer;
        LineAssembler input;
        std::string output;
        std::size_t queuedLines = 0;
        bool inputClosed = false;
        bool closed = false;
        std::shared_ptr<ScpiSession> session;
    };
    struct QueuedLine {
        std::shared_ptr<Connection> connection;
        InputLine line;
    };

    void Accept();
    void Read(const std::shared_ptr<Connection>& connection);
    void Flush(const std::shared_ptr<Connection>& connection);
    void Close(const std::shared_ptr<Connection>& connection, const std::string& why);
    void RunQueue();
    void Sweep();

    Listener listener_;
    ISupplyAccess& supply_;
    Identity identity_;
    Log log_;
    ServerLimits limits_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::deque<QueuedLine> queue_;
    bool lineRunning_ = false;
};

} // namespace ln::scpi

// The socket side of ln4300-scpi: accepts clients, cuts what they send into
// lines and runs them. Each client's lines run in its own order, one after
// another; between clients the server takes turns, one line per client per
// turn, so a client that queues many settings delays nobody else's readings,
// which need no exchange with the supply and are answered at once. A client
// may have only a bounded number of lines waiting (then its socket is not
// read), answers are queued per client, and a client that lets them pile up,
// or says nothing for too long, is disconnected rather than waited for.
#pragma once

#include "parser/LineAssembler.h"
#include "server/ListenAddress.h"
#include "server/ScpiSession.h"

#include <chrono>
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
    // A client that sends nothing for this long is closed, so that forgotten
    // connections do not keep others out. 0: never.
    std::chrono::milliseconds idleTimeout = std::chrono::minutes(5);
};

class ScpiServer {
public:
    using Log = std::function<void(const std::string&)>;
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Takes over the listener's descriptor. `now` is the clock idle times are
    // measured with.
    ScpiServer(Listener listener, ISupplyAccess& supply, Identity identity, Log log,
               ServerLimits limits = {}, Now now = &Clock::now);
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
    struct QueuedLine {
        ParsedLine parsed;
        bool overrun = false;
    };
    struct Connection {
        int fd = -1;
        std::string peer;
        std::string unread; // received, not yet cut into lines: at most one read
        LineAssembler input;
        std::deque<QueuedLine> lines;
        std::string output;
        bool inputClosed = false; // its end of file has been read
        bool peerClosed = false;  // it has closed its side, maybe with bytes still unread
        bool closed = false;
        Clock::time_point lastHeard{};
        std::shared_ptr<ScpiSession> session;
    };

    void Accept();
    void Refuse(int fd, const std::string& peer);
    void Read(const std::shared_ptr<Connection>& connection);
    void CutLines(Connection& connection);
    void Flush(const std::shared_ptr<Connection>& connection);
    void Close(const std::shared_ptr<Connection>& connection, const std::string& why);
    bool Readable(const Connection& connection) const;
    // True when the client has gone and nothing it left asks for an answer.
    bool Abandoned(const Connection& connection) const;
    void RunLines();
    void RunLine(const std::shared_ptr<Connection>& connection);
    void Sweep();

    Listener listener_;
    ISupplyAccess& supply_;
    Identity identity_;
    Log log_;
    ServerLimits limits_;
    Now now_;
    std::vector<std::shared_ptr<Connection>> connections_;
};

} // namespace ln::scpi

// The socket side of the server over a fake supply: clients take turns, one
// client's settings hold up nobody else's readings, a client that half-closes
// still gets its answers while one that left has its settings dropped, and
// limits on clients, queued lines, idle time and unread answers hold.
#include "server/ScpiServer.h"
#include "FakeSupply.h"
#include "process/OptionReader.h"
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ln::scpi {
namespace {

using namespace std::chrono_literals;

class Client {
public:
    explicit Client(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& text) {
        ASSERT_EQ(send(fd_, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    void ShutdownWrite() { shutdown(fd_, SHUT_WR); }
    int Fd() const { return fd_; }
    // Whatever has arrived, without waiting. "<closed>" once the server closed.
    std::string Take() {
        std::string text;
        char buffer[4096];
        while (true) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0)
                text += "<closed>";
            return text;
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

class ServerTest : public ::testing::Test {
protected:
    explicit ServerTest(ServerLimits limits = {})
        : server(
              OpenListener("127.0.0.1:0"), supply, Identity{},
              [this](const std::string& l) { log.push_back(l); }, limits, [this] { return now; }) {
        port = std::stoi(server.Address().substr(server.Address().rfind(':') + 1));
    }
    // One turn of the server's loop, as RunServer does it, without the supply.
    void Turn(int timeoutMs = 20) {
        server.Service();
        std::vector<pollfd> fds;
        server.AppendPollFds(fds);
        poll(fds.data(), fds.size(), timeoutMs);
        server.HandleReady(fds, 0);
        server.Service();
    }
    std::string AwaitAnswer(Client& client, std::size_t lines = 1) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::count(text.begin(), text.end(), '\n') < static_cast<long>(lines) &&
               text.find("<closed>") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            Turn();
            text += client.Take();
        }
        return text;
    }

    bool Logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    ln::test::FakeSupply supply;
    std::vector<std::string> log;
    ScpiServer::Clock::time_point now = ScpiServer::Clock::now(); // the server's idle clock
    ScpiServer server;
    int port = 0;
};

TEST_F(ServerTest, ASettingWaitingForTheSupplyHoldsUpOnlyItsOwnClient) {
    Client a(port), b(port);
    ASSERT_TRUE(a.Connected() && b.Connected());
    a.Send("VOLT 1;*OPC?\n*IDN?\n");
    for (int i = 0; i < 5; ++i)
        Turn();
    b.Send("*IDN?\r\nSYST:ERR?\n");
    // A's setting is still with the supply; B's queries need no exchange.
    EXPECT_EQ(AwaitAnswer(b, 2), "LN4300,4303A,0,10\n0,\"No error\"\n");
    EXPECT_EQ(a.Take(), "");
    ASSERT_EQ(supply.pending.size(), 1u);
    supply.Finish();
    EXPECT_EQ(AwaitAnswer(a, 2), "1\nLN4300,4303A,0,10\n");
}

TEST_F(ServerTest, ManyQueuedSettingsDoNotDelayAnotherClientsReading) {
    Client setter(port), reader(port);
    std::string settings;
    for (int i = 0; i < 200; ++i)
        settings += "VOLT 1\n";
    setter.Send(settings);
    for (int i = 0; i < 5; ++i)
        Turn();
    reader.Send("MEAS:VOLT?\n");
    // At most the one setting already on the line may be waited for.
    if (supply.pending.size() == 1)
        supply.Finish();
    EXPECT_EQ(AwaitAnswer(reader), "0.000\n");
    EXPECT_LE(supply.submitted.size(), 2u);
}

TEST_F(ServerTest, ClientsTakeTurnsOneLineEach) {
    Client a(port), b(port);
    a.Send("VOLT 1\nVOLT 2\nVOLT 3\n");
    b.Send("CURR 1\nCURR 2\nCURR 3\n");
    for (int i = 0; i < 5; ++i)
        Turn();
    for (int i = 0; i < 40 && supply.submitted.size() < 6; ++i) {
        if (!supply.pending.empty())
            supply.Finish();
        Turn(1);
    }
    ASSERT_EQ(supply.submitted.size(), 6u);
    for (std::size_t i = 1; i < supply.submitted.size(); ++i)
        EXPECT_NE(supply.submitted[i][0].kind, supply.submitted[i - 1][0].kind) << i;
}

TEST_F(ServerTest, AClientThatLeftHasItsQueuedSettingsDropped) {
    auto gone = std::make_unique<Client>(port);
    std::string settings;
    for (int i = 0; i < 200; ++i)
        settings += "VOLT 1\n";
    gone->Send(settings);
    for (int i = 0; i < 5; ++i)
        Turn();
    gone.reset();
    for (int i = 0; i < 50; ++i) {
        supply.FinishAll();
        Turn(1);
    }
    EXPECT_LE(supply.submitted.size(), 2u);
    EXPECT_EQ(server.ClientCount(), 0u);
    EXPECT_TRUE(Logged("not run"));
}

TEST_F(ServerTest, ErrorsBelongToTheClientThatCausedThem) {
    Client a(port), b(port);
    a.Send("BOGUS\n");
    b.Send("*OPC?\n");
    EXPECT_EQ(AwaitAnswer(b), "1\n");
    b.Send("SYST:ERR?\n");
    EXPECT_EQ(AwaitAnswer(b), "0,\"No error\"\n");
    a.Send("SYST:ERR?\n");
    EXPECT_EQ(AwaitAnswer(a), "-113,\"Undefined header;BOGUS\"\n");
}

TEST_F(ServerTest, AClientThatHalfClosesGetsItsAnswersIncludingAnUnterminatedLast) {
    Client a(port);
    a.Send("*OPC?\nVOLT 2;*OPC?\n*IDN?");
    a.ShutdownWrite();
    for (int i = 0; i < 5; ++i)
        Turn();
    supply.FinishAll();
    EXPECT_EQ(AwaitAnswer(a, 3), "1\n1\nLN4300,4303A,0,10\n<closed>");
}

TEST_F(ServerTest, AClientThatLeavesWhileItsSettingRunsDoesNotStopTheOthers) {
    auto a = std::make_unique<Client>(port);
    Client b(port);
    a->Send("VOLT 3;*OPC?\n");
    for (int i = 0; i < 5; ++i)
        Turn();
    a.reset();
    b.Send("*OPC?\n");
    for (int i = 0; i < 5; ++i)
        Turn();
    supply.FinishAll();
    EXPECT_EQ(AwaitAnswer(b), "1\n");
    EXPECT_EQ(server.ClientCount(), 1u);
}

class LimitedServerTest : public ServerTest {
protected:
    LimitedServerTest() : ServerTest(ServerLimits{2, 4, 1024, 4096}) {}
};

TEST_F(LimitedServerTest, ClientsBeyondTheLimitAreToldWhyAndClosed) {
    Client a(port), b(port), c(port);
    for (int i = 0; i < 5; ++i)
        Turn();
    EXPECT_EQ(server.ClientCount(), 2u);
    EXPECT_EQ(c.Take(), "-310,\"System error;already 2 clients\"\n<closed>");
    a.Send("*OPC?\n");
    EXPECT_EQ(AwaitAnswer(a), "1\n");
}

TEST_F(LimitedServerTest, AClientThatDoesNotReadItsAnswersIsDisconnected) {
    Client a(port), b(port);
    int small = 1024;
    setsockopt(a.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "*IDN?;*IDN?;*IDN?;*IDN?\n";
    bool closed = false;
    for (int round = 0; round < 200 && !closed; ++round) {
        if (send(a.Fd(), lines.data(), lines.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN)
            closed = true;
        Turn(1);
        closed = closed || server.ClientCount() == 1;
    }
    EXPECT_TRUE(closed);
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               return l.find("stopped reading its answers") != std::string::npos;
                           }),
              log.end());
    b.Send("*OPC?\n");
    EXPECT_EQ(AwaitAnswer(b), "1\n");
}

TEST_F(ServerTest, AClientIdleForTheTimeOutIsClosedAndOthersStay) {
    Client quiet(port), busy(port);
    for (int i = 0; i < 3; ++i)
        Turn();
    now += ServerLimits{}.idleTimeout - 1s;
    busy.Send("*OPC?\n");
    EXPECT_EQ(AwaitAnswer(busy), "1\n");
    EXPECT_EQ(quiet.Take(), "");
    now += 1s;
    Turn();
    EXPECT_EQ(quiet.Take(), "<closed>");
    EXPECT_EQ(server.ClientCount(), 1u);
    EXPECT_TRUE(Logged("idle for 300 s"));
    // A client waiting for its setting is not idle, however long the supply takes.
    busy.Send("VOLT 1\n");
    Turn();
    now += 1h;
    Turn();
    EXPECT_EQ(server.ClientCount(), 1u);
    supply.FinishAll();
}

TEST(ServerOptions, ReadsLimitsAndRefusesAMalformedListenAddress) {
    const auto parse = [](std::vector<std::string> words) {
        words.insert(words.begin(), "ln4300-scpi");
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        return ParseServerOptions(static_cast<int>(argv.size()), argv.data());
    };
    const ServerOptions defaults = parse({});
    EXPECT_EQ(defaults.limits.maxClients, 32u);
    EXPECT_EQ(defaults.limits.idleTimeout, 300s);
    const ServerOptions set = parse({"--max-clients", "5", "--idle-timeout=0"});
    EXPECT_EQ(set.limits.maxClients, 5u);
    EXPECT_EQ(set.limits.idleTimeout, 0s);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--listen", "nonsense"},
                                                {"--listen", "127.0.0.1:"},
                                                {"--listen=5025"},
                                                {"--max-clients", "0"},
                                                {"--idle-timeout", "-1"}})
        EXPECT_THROW(parse(bad), UsageError) << bad.front();
}

TEST(ListenAddress, ParsesAndChecksLoopback) {
    const struct {
        const char* spec;
        bool valid;
    } cases[] = {{"127.0.0.1:5025", true},   {"[::1]:5025", true},    {"localhost:0", true},
                 {"0.0.0.0:0", true},        {"5025", false},         {"127.0.0.1:", false},
                 {"127.0.0.1:99999", false}, {"::1:5025", false},     {"[::1]5025", false},
                 {":5025", false},           {"127.0.0.1:50x", false}};
    for (const auto& c : cases) {
        std::string host, port;
        EXPECT_EQ(SplitHostPort(c.spec, host, port), c.valid) << c.spec;
    }
    Listener loopback = OpenListener("127.0.0.1:0");
    EXPECT_TRUE(loopback.loopback);
    close(loopback.fd);
    Listener any = OpenListener("0.0.0.0:0");
    EXPECT_FALSE(any.loopback);
    close(any.fd);
    EXPECT_THROW(OpenListener("nonsense"), ListenError);
    EXPECT_THROW(OpenListener("192.0.2.1:0"), ListenError); // not an address of this machine
}

} // namespace
} // namespace ln::scpi

#include "LinkTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ln::test;
using namespace supplylink;

// The seconds (since the start) at which reports came, over `seconds` ticks.
std::vector<int> ReportSeconds(LinkUnderTest& t, int seconds) {
    std::vector<int> at;
    for (int second = 1; second <= seconds; ++second) {
        const std::size_t before = t.reports.size();
        t.Advance(1000ms, 1000ms);
        for (std::size_t i = before; i < t.reports.size(); ++i) {
            EXPECT_EQ(t.reports[i], -1);
            at.push_back(second);
        }
    }
    return at;
}

// The text of the LinkError that `send` throws, "" when it throws none.
std::string SendFailure(const std::function<void()>& send) {
    try {
        send();
    } catch (const LinkError& error) {
        return error.what();
    }
    return "";
}

TEST(LinkCreation, StartsWithTheDocumentedState) {
    LinkUnderTest t;
    TSupplyLinkX& link = *t.link;
    EXPECT_EQ(link.GetPowerNewDataFlag(), 0);
    EXPECT_EQ(link.GetPowerAddress(), 0);
    EXPECT_EQ(link.GetPowerCtrlResult(), 0);
    EXPECT_EQ(link.GetPowerModel(), "");
    EXPECT_EQ(link.CommPortName(), "COM2");
    EXPECT_EQ(link.CommBaudRate(), 9600);
    EXPECT_EQ(link.CommParity(), 0);
    EXPECT_EQ(link.Caption(), "4300");
    EXPECT_FALSE(link.TransmitLampLit());
    EXPECT_FALSE(link.ReceiveLampLit());
    EXPECT_FALSE(link.CommOpen());
    EXPECT_FALSE(link.ReplyWatching());
    EXPECT_FALSE(link.Searching());
    EXPECT_TRUE(link.StepFrames().empty());
}

struct WatchedLink : ::testing::Test {
    void SetUp() override {
        link.SetCommPort(1);
        link.SetCommStart();
        ASSERT_TRUE(link.CommOpen());
        ASSERT_TRUE(link.ReplyWatching());
    }
    PtyPair pty;
    LinkUnderTest t{{{1, pty.SlavePath()}}};
    TSupplyLinkX& link = *t.link;
};

TEST_F(WatchedLink, SilentSupplyTimesOutEveryThreeSeconds) {
    EXPECT_EQ(ReportSeconds(t, 10), (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(link.GetPowerNewDataFlag(), -1);
}

TEST_F(WatchedLink, OnlyReceivedBlocksPutTheTimeOutBack) {
    t.Advance(2000ms, 1000ms);
    link.SetPowerReadOutputData(); // sending does not count
    EXPECT_TRUE(link.TransmitLampLit());
    pty.Write(BuildResultReply(0, resOperationCorrect));
    ASSERT_TRUE(PumpUntil(link, [&] { return t.reports.size() == 1; }));
    EXPECT_TRUE(link.ReceiveLampLit());
    t.reports.clear();
    // The block came at 2 s: the next time-out is three ticks later, at 5 s.
    EXPECT_EQ(ReportSeconds(t, 4), (std::vector<int>{3}));
    EXPECT_FALSE(link.TransmitLampLit()); // each tick puts both lamps out
    EXPECT_FALSE(link.ReceiveLampLit());
}

TEST_F(WatchedLink, StopKeepsTheValuesAndEndsTheWatch) {
    t.Advance(3000ms, 1000ms);
    ASSERT_EQ(link.GetPowerNewDataFlag(), -1);
    link.SetCommStop();
    EXPECT_FALSE(link.CommOpen());
    EXPECT_FALSE(link.ReplyWatching());
    t.Advance(10000ms, 1000ms);
    EXPECT_EQ(t.reports.size(), 1u);
    EXPECT_EQ(link.GetPowerNewDataFlag(), -1);
}

TEST(ClosedPort, SendsFailNamingThePortAndStillStartTheWatch) {
    const struct {
        const char* how;
        std::function<void(LinkUnderTest&, PtyPair&)> closeIt;
        bool expectDevice;
    } cases[] = {
        {"stopped", [](LinkUnderTest& t, PtyPair&) { t.link->SetCommStop(); }, true},
        {"hung up",
         [](LinkUnderTest& t, PtyPair& pty) {
             pty.CloseMaster(); // the adapter is pulled
             ASSERT_TRUE(PumpUntil(*t.link, [&] { return !t.link->CommOpen(); }));
         },
         true},
        {"never found", [](LinkUnderTest& t, PtyPair&) { t.link->SetCommPort(4); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        PtyPair pty;
        LinkUnderTest t({{1, pty.SlavePath()}});
        TSupplyLinkX& link = *t.link;
        link.SetCommPort(1);
        link.SetCommStart();
        ASSERT_TRUE(link.CommOpen());
        c.closeIt(t, pty);
        link.SetCommStop(); // the watch must come from the sends themselves
        link.SetPowerStepCount(1);

        const std::string expected =
            c.expectDevice ? "The serial port COM1 (" + pty.SlavePath() + ") is not open"
                           : "The serial port COM4 is not open";
        EXPECT_EQ(SendFailure([&] { link.SetPowerReadOutputData(); }), expected);
        EXPECT_TRUE(link.ReplyWatching());
        EXPECT_EQ(SendFailure([&] { link.SetPowerRunSteps(0); }), expected);
        EXPECT_TRUE(link.TransmitLampLit());
        // A step outside the list sends nothing, which is no failure.
        EXPECT_EQ(SendFailure([&] { link.SetPowerRunSteps(1); }), "");
        if (pty.MasterFd() >= 0) {
            EXPECT_TRUE(pty.Drain(100ms).empty());
        }
    }
}

TEST_F(WatchedLink, ALineThatDoesNotDrainMakesSendsFailOnceTheQueueIsFull) {
    // The supply's end is never read, like a cable whose flow control is stuck.
    std::string failure;
    int accepted = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (failure.empty() && std::chrono::steady_clock::now() < deadline) {
        failure = SendFailure([&] { link.SetPowerReadOutputData(); });
        if (failure.empty() && ++accepted % 64 == 0)
            std::this_thread::sleep_for(1ms); // let the writer fill the terminal
    }
    EXPECT_EQ(
        failure.rfind("The serial port COM1 (" + pty.SlavePath() + ") does not take the data: ", 0),
        0u)
        << failure;
    EXPECT_NE(failure.find("bytes are still waiting to be sent"), std::string::npos) << failure;
    // What was accepted goes out once the line drains.
    EXPECT_EQ(pty.Drain(500ms).size(), static_cast<std::size_t>(accepted) * kFrameSize);
    EXPECT_EQ(SendFailure([&] { link.SetPowerReadOutputData(); }), "");
}

TEST_F(WatchedLink, HangupLeavesTimeOutsAndThePortCanBeOpenedAgain) {
    pty.CloseMaster(); // the adapter is pulled
    ASSERT_TRUE(PumpUntil(link, [&] { return !link.CommOpen(); }));
    EXPECT_THROW(link.SetPowerReadOutputData(), LinkError);
    EXPECT_EQ(ReportSeconds(t, 6), (std::vector<int>{3, 6}));

    PtyPair replugged;
    (*t.ports)[1] = replugged.SlavePath();
    link.SetCommPort(1);
    ASSERT_TRUE(link.PortFound());
    link.SetCommStart();
    ASSERT_TRUE(link.CommOpen());
    link.SetPowerReadOutputData();
    const Frame status = BuildQuery(0, cmdReadStatus);
    EXPECT_EQ(replugged.Read(kFrameSize), Bytes(status.begin(), status.end()));
}

TEST(LinkWithoutPort, FailedProbeOnlyBlinksTheLamps) {
    LinkUnderTest t;
    TSupplyLinkX& link = *t.link;
    link.SetCommPort(4);
    EXPECT_FALSE(link.PortFound());
    EXPECT_EQ(link.CommPortName(), "Com4");

    link.SetCommStart(); // nothing happens, and that is no failure
    EXPECT_FALSE(link.CommOpen());
    EXPECT_FALSE(link.ReplyWatching());

    EXPECT_THROW(link.SetPowerReadOutputData(), LinkError);
    EXPECT_FALSE(link.TransmitLampLit()); // sends light the lamp only on a found port
    EXPECT_TRUE(link.ReplyWatching());
    link.SetPowerStepCount(1);
    EXPECT_THROW(link.SetPowerRunSteps(0), LinkError);
    EXPECT_TRUE(link.TransmitLampLit());
    t.Advance(10000ms, 1000ms);
    EXPECT_TRUE(t.reports.empty());
    EXPECT_EQ(link.GetPowerNewDataFlag(), 0);
    EXPECT_FALSE(link.TransmitLampLit());
}

TEST(LinkStart, OpenFailureFailsTheCallWithTheWatchAlreadyRunning) {
    PtyPair pty;
    LinkUnderTest t({{1, pty.SlavePath()}});
    t.link->SetCommPort(1);
    ASSERT_TRUE(t.link->PortFound());
    // Someone else takes the port between the probe and the start.
    const int holder = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    try {
        t.link->SetCommStart();
        ADD_FAILURE() << "SetCommStart succeeded on a held port";
    } catch (const LinkError& error) {
        EXPECT_STREQ(error.what(), "Error opening serial port");
    }
    EXPECT_TRUE(t.link->ReplyWatching());
    EXPECT_FALSE(t.link->CommOpen());
    ::close(holder);
}

TEST(LinkSettings, BaudAtOnceParityAtTheNextOpen) {
    PtyPair pty;
    LinkUnderTest t({{1, pty.SlavePath()}});
    TSupplyLinkX& link = *t.link;
    link.SetCommBaudRate(19200);
    link.SetCommParity(2 + 256); // only the low byte counts
    EXPECT_EQ(link.CommBaudRate(), 19200);
    EXPECT_EQ(link.CommParity(), 2);
    EXPECT_THROW(link.SetCommBaudRate(-5), LinkError);
    EXPECT_EQ(link.CommBaudRate(), 19200);
}

} // namespace

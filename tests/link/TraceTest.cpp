#include "Trace.h"
#include "LinkTestSupport.h"
#include "SerialPort.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <regex>

namespace {

using namespace ln::test;
using namespace supplylink;

// Collects the trace while it lives; the trace is process-wide.
struct TraceLines {
    TraceLines() { trace::SetHandler(&Take, this); }
    ~TraceLines() { trace::SetHandler(nullptr, nullptr); }
    static void Take(void* context, const char* line) {
        static_cast<TraceLines*>(context)->lines.emplace_back(line);
    }
    // The lines without their time stamps; each must carry one.
    std::vector<std::string> Events() const {
        static const std::regex stamped(R"(^(\d+)\.(\d{3}) (.+)$)");
        std::vector<std::string> events;
        double last = 0;
        for (const std::string& line : lines) {
            std::smatch parts;
            EXPECT_TRUE(std::regex_match(line, parts, stamped)) << line;
            if (parts.empty())
                continue;
            const double stamp = std::stod(parts[1].str() + "." + parts[2].str());
            EXPECT_GE(stamp, last) << line; // monotonic
            last = stamp;
            events.push_back(parts[3]);
        }
        return events;
    }
    std::vector<std::string> lines;
};

std::string Hex(const char* direction, const Frame& frame) {
    return trace::BytesText(direction, frame.data(), frame.size());
}

TEST(Trace, OneStatusExchangeFromOpenToClose) {
    PtyPair pty;
    LinkUnderTest t{{{1, pty.SlavePath()}}};
    StatusFields status;
    status.Voltage = 12.5;
    const Frame reply = BuildStatusReply(0, status);
    const std::string device = pty.SlavePath();

    TraceLines trace;
    t.link->SetCommPort(1);
    t.link->SetCommStart();
    t.link->SetPowerReadOutputData();
    ASSERT_EQ(pty.Read(kFrameSize).size(), kFrameSize);
    pty.Write(reply);
    ASSERT_TRUE(PumpUntil(*t.link, [&] { return !t.reports.empty(); }));
    t.link->SetCommStop();

    EXPECT_EQ(trace.Events(), (std::vector<std::string>{
                                  "probe COM1 " + device + ": available",
                                  "open " + device + " 9600 baud parity 0",
                                  Hex("tx", BuildQuery(0, cmdReadStatus)),
                                  Hex("rx", reply),
                                  "close " + device,
                              }));
}

TEST(Trace, BytesAreUpperCaseHexPairs) {
    const std::uint8_t bytes[] = {0xAA, 0x00, 0x26, 0x0F, 0xF0};
    EXPECT_EQ(trace::BytesText("tx", bytes, sizeof bytes), "tx AA 00 26 0F F0");
    EXPECT_EQ(trace::BytesText("rx", bytes, 0), "rx");
}

TEST(Trace, FailuresSearchStepsAndTimeOutsAreTraced) {
    PtyPair pty;
    LinkUnderTest t{{{1, pty.SlavePath()}, {2, "/dev/nonexistent-serial"}}};
    TraceLines trace;
    // The port is held elsewhere: the open fails with the system's reason.
    SerialPort holder({});
    holder.SetDevice(pty.SlavePath());
    holder.Open();
    t.link->SetCommPort(1); // the probe sees the lock
    t.link->SetPowerIsSingle(2);
    t.link->SetPowerAddress(0);
    t.Advance(3s);
    holder.Close();

    const std::vector<std::string> events = trace.Events();
    auto has = [&](const std::string& pattern) {
        const std::regex wanted(pattern);
        for (const std::string& event : events)
            if (std::regex_match(event, wanted))
                return true;
        return false;
    };
    EXPECT_TRUE(has("probe COM1 .*: busy, Device or resource busy \\(errno 16\\)"));
    EXPECT_TRUE(has("search starts for address 0"));
    EXPECT_TRUE(has("search COM2"));
    EXPECT_TRUE(has("probe COM2 /dev/nonexistent-serial: absent, No such file or directory "
                    "\\(errno 2\\)"));
    EXPECT_TRUE(has("search gives up"));
    EXPECT_TRUE(has("message: No device was found!"));
    EXPECT_FALSE(has("reply time-out"));

    // An open port whose supply stays silent.
    t.link->SetCommPort(1);
    t.link->SetCommStart();
    t.link->SetPowerReadOutputData();
    t.Advance(3500ms);
    t.link->SetCommStop();
    const std::vector<std::string> later = trace.Events();
    EXPECT_EQ(std::count(later.begin(), later.end(), "reply time-out"), 1);
}

TEST(Trace, NothingIsWrittenOnceTheHandlerIsGone) {
    PtyPair pty;
    LinkUnderTest t{{{1, pty.SlavePath()}}};
    std::vector<std::string> lines;
    {
        TraceLines trace;
        t.link->SetCommPort(1);
        lines = trace.lines;
    }
    EXPECT_FALSE(lines.empty());
    EXPECT_FALSE(trace::On()); // the tests run without SUPPLYLINK_DEBUG
}

} // namespace

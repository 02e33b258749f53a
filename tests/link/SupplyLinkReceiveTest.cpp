#include "LinkTestSupport.h"
#include "SupplyLinkProj/supplylink.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ln::test;
using namespace supplylink;

Bytes ToBytes(const Frame& frame) {
    return Bytes(frame.begin(), frame.end());
}

// A command-result reply whose checksum byte comes out as `checksum`.
Frame ResultReplyWithChecksum(std::uint8_t checksum) {
    for (int result = 0; result < 256; ++result) {
        const Frame frame = BuildResultReply(0, static_cast<std::uint8_t>(result));
        if (frame[25] == checksum)
            return frame;
    }
    throw std::logic_error("no such reply");
}

struct OpenLink : ::testing::Test {
    void SetUp() override {
        link.SetCommPort(1);
        ASSERT_TRUE(link.PortFound());
        link.SetCommStart();
        ASSERT_TRUE(link.CommOpen());
    }
    // Writes the pieces with the given pauses before each, then lets the last
    // block arrive.
    void Play(const std::vector<std::pair<std::chrono::milliseconds, Bytes>>& pieces) {
        for (const auto& [pause, bytes] : pieces) {
            PumpFor(link, pause);
            pty.Write(bytes);
        }
        PumpFor(link, 250ms);
    }

    PtyPair pty;
    LinkUnderTest t{{{1, pty.SlavePath()}}};
    TSupplyLinkX& link = *t.link;
};

TEST_F(OpenLink, BlocksAreJudgedByLengthAndChecksum) {
    StatusFields status;
    status.Voltage = 12.5;
    Frame badChecksum = BuildStatusReply(0, status);
    badChecksum[25] ^= 0xFF;
    Frame otherCode = BuildQuery(0, 0x55);
    const Frame result = BuildResultReply(0, resOperationCorrect);
    const Frame checksum13 = ResultReplyWithChecksum(0x13);
    const Frame holdsFlowBytes = BuildResultReply(0x11, 0x13);

    const struct {
        const char* name;
        std::vector<std::pair<std::chrono::milliseconds, Bytes>> pieces;
        std::vector<std::int32_t> reports;
        std::int32_t flag;
        std::int32_t ctrlResult;
    } cases[] = {
        {"one reply",
         {{0ms, ToBytes(result)}},
         {SUPPLYLINK_REPLY_CTRL_RESULT},
         SUPPLYLINK_REPLY_CTRL_RESULT,
         resOperationCorrect},
        {"two replies 50 ms apart are one 52-byte block",
         {{0ms, ToBytes(result)}, {50ms, ToBytes(result)}},
         {},
         0,
         0},
        {"a reply split by 150 ms is two blocks",
         {{0ms, Bytes(result.begin(), result.begin() + 10)},
          {150ms, Bytes(result.begin() + 10, result.end())}},
         {},
         0,
         0},
        {"checksum byte 0x13",
         {{0ms, ToBytes(checksum13)}},
         {SUPPLYLINK_REPLY_CTRL_RESULT},
         SUPPLYLINK_REPLY_CTRL_RESULT,
         checksum13[3]},
        {"0x11 and 0x13 inside",
         {{0ms, ToBytes(holdsFlowBytes)}},
         {SUPPLYLINK_REPLY_CTRL_RESULT},
         SUPPLYLINK_REPLY_CTRL_RESULT,
         0x13},
        {"wrong checksum", {{0ms, ToBytes(badChecksum)}}, {0}, 0, 0},
        {"valid frame of an unknown code", {{0ms, ToBytes(otherCode)}}, {0x55}, 0x55, 0},
        {"short block", {{0ms, Bytes(25, 0xAA)}}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start each case from a known reply so a reset of the flag is visible.
        Play({{0ms, ToBytes(BuildResultReply(0, 0))}});
        ASSERT_EQ(t.reports, std::vector<std::int32_t>{SUPPLYLINK_REPLY_CTRL_RESULT});
        ASSERT_EQ(link.GetPowerNewDataFlag(), SUPPLYLINK_REPLY_CTRL_RESULT);
        t.reports.clear();

        Play(c.pieces);
        EXPECT_EQ(t.reports, c.reports);
        EXPECT_EQ(link.GetPowerNewDataFlag(), c.flag);
        EXPECT_EQ(link.GetPowerCtrlResult(), c.ctrlResult);
        EXPECT_TRUE(link.ReceiveLampLit());
        EXPECT_EQ(link.GetPowerVoltage(), 0.0); // the bad status frame changed nothing
        t.reports.clear();
    }
}

TEST_F(OpenLink, AHostThatDispatchesLateStillSeesTheQuietTimeEndABlock) {
    // The loop waits out the quiet time; a host busy elsewhere through it must
    // not see the next reply run into the one before.
    const Frame result = BuildResultReply(0, resOperationCorrect);
    pty.Write(ToBytes(result));
    std::this_thread::sleep_for(200ms);
    pty.Write(ToBytes(result));
    std::this_thread::sleep_for(50ms); // read by the serial layer before the host looks
    PumpFor(link, 250ms);
    EXPECT_EQ(t.reports, (std::vector<std::int32_t>{SUPPLYLINK_REPLY_CTRL_RESULT,
                                                    SUPPLYLINK_REPLY_CTRL_RESULT}));
}

TEST_F(OpenLink, StatusAndModelRepliesReplaceTheirFields) {
    StatusFields status;
    status.Current = 1.234;
    status.Voltage = -0.001;
    status.CurrentPreset = 2.5;
    status.VoltageMax = 30;
    status.VoltagePreset = 12.345;
    status.State = 0x8D;
    status.LocalKey = 0xC8;
    Play({{0ms, ToBytes(BuildStatusReply(0, status))}});
    ASSERT_EQ(t.reports, std::vector<std::int32_t>{SUPPLYLINK_REPLY_STATUS});

    PowerDatas datas;
    datas.OutModel = 77; // not the control's to write
    link.GetPowerDatas(datas);
    EXPECT_DOUBLE_EQ(datas.Current, 1.234);
    EXPECT_DOUBLE_EQ(datas.Voltage, -0.001);
    EXPECT_DOUBLE_EQ(datas.CurrentPreset, 2.5);
    EXPECT_DOUBLE_EQ(datas.VoltageMax, 30);
    EXPECT_DOUBLE_EQ(datas.VoltagePreset, 12.345);
    EXPECT_EQ(datas.OutState, 1);
    EXPECT_EQ(datas.HighTemp, 0);
    EXPECT_EQ(datas.RegModel, 12);
    EXPECT_EQ(datas.CtrlModel, 1);
    EXPECT_EQ(datas.LocalKey, -56);          // the byte as signed 8-bit here...
    EXPECT_EQ(link.GetPowerLocalKey(), 200); // ...and unsigned here
    EXPECT_EQ(datas.OutModel, 77);

    Play({{0ms, ToBytes(BuildModelReply(0, std::string("ABCD", 4), "V2"))}});
    EXPECT_EQ(link.GetPowerModel(), "ABCD ");
    EXPECT_EQ(link.GetPowerVersion(), "V2");
    EXPECT_EQ(link.GetPowerNewDataFlag(), SUPPLYLINK_REPLY_MODEL);
    EXPECT_DOUBLE_EQ(link.GetPowerVoltagePreset(), 12.345); // other replies keep the status
    EXPECT_EQ(link.GetPowerBarCode(), "");
}

TEST(LinkLineErrors, AFramingErrorReplacesTheCaption) {
    PtyPair pty;
    std::atomic<int> reads{0};
    LinkUnderTest t({{1, pty.SlavePath()}}, [&](int, LineCounters& counters) {
        counters = LineCounters{};
        counters.frame = reads++ == 0 ? 0 : 1;
        return true;
    });
    t.link->SetCommPort(1);
    t.link->SetCommStart();
    EXPECT_EQ(t.link->Caption(), "4300");
    pty.Write(Bytes{0x00});
    ASSERT_TRUE(PumpUntil(*t.link, [&] { return t.link->Caption() != "4300"; }));
    EXPECT_EQ(t.link->Caption(), "8");
    PumpFor(*t.link, 200ms);
    EXPECT_EQ(t.link->Caption(), "8"); // nothing restores it
}

} // namespace

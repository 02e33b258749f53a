#include "link/SupplyFrame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace supplylink;

namespace {

// "AA 00 23 39 30" + zeros up to byte 24 + checksum, as the reference frames are written.
Frame Expected(std::vector<std::uint8_t> head, std::uint8_t checksum) {
    Frame frame{};
    std::copy(head.begin(), head.end(), frame.begin());
    frame[25] = checksum;
    return frame;
}

Frame Reply(std::vector<std::uint8_t> head) {
    Frame frame{};
    std::copy(head.begin(), head.end(), frame.begin());
    frame[25] = Checksum(frame.data());
    return frame;
}

} // namespace

TEST(SupplyFrame, ReferenceCommandFramesByteForByte) {
    struct Case {
        const char* name;
        Frame built;
        Frame expected;
    } cases[] = {
        {"read status, address 0", BuildQuery(0, cmdReadStatus),
         Expected({0xAA, 0x00, 0x26}, 0xD0)},
        {"read model, address 1", BuildQuery(1, cmdReadModel), Expected({0xAA, 0x01, 0x31}, 0xDC)},
        {"voltage 12.345 V", BuildValueCommand(0, cmdVoltagePreset, 12.345),
         Expected({0xAA, 0x00, 0x23, 0x39, 0x30, 0x00, 0x00}, 0x36)},
        {"PC control on", BuildByteCommand(0, cmdCtrlMode, 1),
         Expected({0xAA, 0x00, 0x20, 0x01}, 0xCB)},
        {"current 1.5 A", BuildValueCommand(0, cmdCurrentPreset, 1.5),
         Expected({0xAA, 0x00, 0x24, 0xDC, 0x05, 0x00, 0x00}, 0xAF)},
        {"byte command keeps only the low byte", BuildByteCommand(0, cmdLocalKey, 0x101),
         Reply({0xAA, 0x00, 0x37, 0x01})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(c.built.data(), kFrameSize), ToHex(c.expected.data(), kFrameSize))
            << c.name;
}

TEST(SupplyFrame, ValueEncoding) {
    struct Case {
        double value;
        std::array<std::uint8_t, 4> bytes;
    } cases[] = {
        {70.0, {0x70, 0x11, 0x01, 0x00}},        // 70000 mV uses byte 5
        {65.535, {0xFF, 0xFF, 0x00, 0x00}},      // largest value that leaves bytes 5 and 6 at 0
        {12.3456, {0x3A, 0x30, 0x00, 0x00}},     // 12345.6 -> 12346
        {-0.001, {0xFF, 0xFF, 0xFF, 0xFF}},      // two's complement
        {-1.5, {0x24, 0xFA, 0xFF, 0xFF}},        // -1500
        {0.0005, {0x00, 0x00, 0x00, 0x00}},      // 0.5 mV -> even neighbour 0
        {0.0015, {0x02, 0x00, 0x00, 0x00}},      // 1.5 mV -> 2
        {0.0025, {0x02, 0x00, 0x00, 0x00}},      // 2.5 mV -> 2
        {4294967.296, {0x00, 0x00, 0x00, 0x00}}, // 2^32 mV: only the low 32 bits travel
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeValue(c.value), c.bytes) << c.value;
}

TEST(SupplyFrame, ValidationLooksAtLengthAndChecksumOnly) {
    Frame good = BuildResultReply(0, resOperationCorrect);
    EXPECT_TRUE(IsValidFrame(good.data(), kFrameSize));

    Frame wrongSum = good;
    wrongSum[25] ^= 1;
    EXPECT_FALSE(IsValidFrame(wrongSum.data(), kFrameSize));

    Frame otherStart = Reply({0x55, 0x07, 0x12, 0x80}); // another start byte and address
    EXPECT_TRUE(IsValidFrame(otherStart.data(), kFrameSize));
    EXPECT_EQ(DecodeFrame(otherStart).CtrlResult, 0x80);

    std::vector<std::uint8_t> longer(good.begin(), good.end());
    longer.push_back(0);
    EXPECT_FALSE(IsValidFrame(longer.data(), 27));
    EXPECT_FALSE(IsValidFrame(good.data(), 25));
}

TEST(SupplyFrame, DecodesStatusFields) {
    // current 65.535 A, voltage -0.001 V, state 0x8D, current set 1.5 A,
    // upper limit 70 V, voltage set 12.345 V, local key 0xFE
    const Frame frame = Reply({0xAA, 0x00, 0x26, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x8D, 0xDC,
                               0x05, 0x70, 0x11, 0x01, 0x00, 0x39, 0x30, 0x00, 0x00, 0xFE});
    const DecodedFrame d = DecodeFrame(frame);
    ASSERT_EQ(d.kind, DecodedFrame::Kind::Status);
    EXPECT_DOUBLE_EQ(d.status.Current, 65.535);
    EXPECT_DOUBLE_EQ(d.status.Voltage, -0.001);
    EXPECT_TRUE(d.status.isPowerOn());
    EXPECT_FALSE(d.status.isHot());
    EXPECT_EQ(d.status.RegModel(), 12);
    EXPECT_EQ(d.status.CtrlModel(), 1);
    EXPECT_DOUBLE_EQ(d.status.CurrentPreset, 1.5);
    EXPECT_DOUBLE_EQ(d.status.VoltageMax, 70.0);
    EXPECT_DOUBLE_EQ(d.status.VoltagePreset, 12.345);
    EXPECT_EQ(d.status.LocalKey, 0xFE);
}

TEST(SupplyFrame, DecodesModelResultAndOtherCodes) {
    const DecodedFrame fourLetters =
        DecodeFrame(Reply({0xAA, 0x00, 0x31, 0x41, 0x42, 0x43, 0x44, 0x00, 0x31, 0x30}));
    ASSERT_EQ(fourLetters.kind, DecodedFrame::Kind::Model);
    EXPECT_EQ(fourLetters.model.PowerType, "ABCD ");
    EXPECT_EQ(fourLetters.model.Version, "10");

    const DecodedFrame withNul =
        DecodeFrame(Reply({0xAA, 0x00, 0x31, 0x41, 0x00, 0x43, 0x44, 0x45, 0x00, 0x00}));
    EXPECT_EQ(withNul.model.PowerType, std::string("A\0CDE", 5));
    EXPECT_EQ(withNul.model.Version, std::string("\0\0", 2));

    const DecodedFrame odd = DecodeFrame(BuildResultReply(0, 0x42));
    EXPECT_EQ(odd.kind, DecodedFrame::Kind::CommandResult);
    EXPECT_EQ(odd.CtrlResult, 0x42);

    const DecodedFrame other = DecodeFrame(Reply({0xAA, 0x00, 0x55, 0x01}));
    EXPECT_EQ(other.kind, DecodedFrame::Kind::Other);
    EXPECT_EQ(other.code, 0x55);
}

TEST(SupplyFrame, RepliesBuiltBySupplySideDecodeBack) {
    StatusFields s;
    s.Current = 2.25;
    s.Voltage = 30.001;
    s.State = 0x85;
    s.CurrentPreset = 3;
    s.VoltageMax = 61;
    s.VoltagePreset = 30;
    s.LocalKey = 1;
    const DecodedFrame back = DecodeFrame(BuildStatusReply(3, s));
    EXPECT_DOUBLE_EQ(back.status.Current, 2.25);
    EXPECT_DOUBLE_EQ(back.status.Voltage, 30.001);
    EXPECT_EQ(back.status.State, 0x85);
    EXPECT_DOUBLE_EQ(back.status.VoltagePreset, 30);

    s.Current = 70; // beyond the 16-bit milliampere field
    EXPECT_DOUBLE_EQ(DecodeFrame(BuildStatusReply(0, s)).status.Current, 65.535);

    const Frame model = BuildModelReply(0, "ABCD", "12");
    EXPECT_EQ(model[7], 0);
    EXPECT_EQ(DecodeFrame(model).model.PowerType, "ABCD ");
}

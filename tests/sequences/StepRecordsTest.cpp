#include "sequences/StepRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace ln {
namespace {

using Bytes = std::vector<std::uint8_t>;

template <std::size_t N> Bytes ToVector(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// Bytes written by hand: 5.0 = 40 14 00.., 1.25 = 3F F4 00.., 2.0 = 40 00 00..,
// stored little-endian; reserved bytes go out as 0 whatever memory holds.
TEST(StepRecordsTest, ProgramStepHasItsFileLayout) {
    TProgramStep step;
    step.StepVoltage = 5.0;
    step.StepCurrent = 1.25;
    step.StepTime = 2.0;
    step.StepUnit = kStepUnitMin;
    step.Reserved.fill(0xEE);
    const Bytes expected = {0, 0, 0, 0, 0, 0, 0x14, 0x40, 0, 0, 0, 0, 0, 0, 0xF4, 0x3F,
                            0, 0, 0, 0, 0, 0, 0x00, 0x40, 1, 0, 0, 0, 0, 0, 0,    0};
    EXPECT_EQ(ToVector(EncodeProgramStep(step)), expected);

    const TProgramStep back = DecodeProgramStep(expected.data());
    EXPECT_EQ(back.StepVoltage, 5.0);
    EXPECT_EQ(back.StepCurrent, 1.25);
    EXPECT_EQ(back.StepTime, 2.0);
    EXPECT_EQ(back.StepUnit, kStepUnitMin);
}

TEST(StepRecordsTest, GoNgStepHasItsFileLayout) {
    TGoNgStep step;
    step.Preset = 2.0;
    step.UpperCurrent = 1.25;
    step.LowerCurrent = -2.0;
    step.Delay = 5.0;
    step.Reserved1.fill(0xEE);
    step.PassFlag = 0;
    step.Reserved2.fill(0xEE);
    Bytes expected(48, 0);
    expected[7] = 0x40;
    expected[14] = 0xF4;
    expected[15] = 0x3F;
    expected[23] = 0xC0;
    expected[30] = 0x14;
    expected[31] = 0x40;
    EXPECT_EQ(ToVector(EncodeGoNgStep(step)), expected);

    expected[40] = 1;
    const TGoNgStep back = DecodeGoNgStep(expected.data());
    EXPECT_EQ(back.LowerCurrent, -2.0);
    EXPECT_EQ(back.Delay, 5.0);
    EXPECT_EQ(back.PassFlag, 1);
}

TEST(StepRecordsTest, SettingsBlockHasItsFileLayout) {
    TSettingsBlock block;
    block.HotKeyTable[2] = {2.0, 1.25}; // hot key 3
    block.SweepStart = 5.0;
    block.SweepDelay = 2.0;
    block.RunTimesMode = kRunTimesCustom;
    block.Reserved.fill(0xEE);
    block.RunTimesCount = -2;
    Bytes expected(200, 0);
    expected[32 + 7] = 0x40;
    expected[40 + 6] = 0xF4;
    expected[40 + 7] = 0x3F;
    expected[160 + 6] = 0x14;
    expected[160 + 7] = 0x40;
    expected[184 + 7] = 0x40;
    expected[192] = 2;
    expected[196] = 0xFE;
    expected[197] = 0xFF;
    expected[198] = 0xFF;
    expected[199] = 0xFF;
    EXPECT_EQ(ToVector(EncodeSettingsBlock(block)), expected);

    const TSettingsBlock back = DecodeSettingsBlock(expected.data());
    EXPECT_EQ(back.HotKeyTable[2].Voltage, 2.0);
    EXPECT_EQ(back.HotKeyTable[2].Current, 1.25);
    EXPECT_EQ(back.SweepStart, 5.0);
    EXPECT_EQ(back.SweepDelay, 2.0);
    EXPECT_EQ(back.RunTimesMode, kRunTimesCustom);
    EXPECT_EQ(back.RunTimesCount, -2);
}

} // namespace
} // namespace ln

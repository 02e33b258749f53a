#include "LinkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace ln::test;
using namespace supplylink;

TEST(StepFrames, ResizeKeepsTheFirstEntriesAndAddsZeroFrames) {
    LinkUnderTest t;
    TSupplyLinkX& link = *t.link;
    link.SetPowerStepCount(3);
    link.SetPowerVoltagePreset(0, 1.0);
    link.SetPowerVoltagePreset(1, 2.0);
    link.SetPowerVoltagePreset(2, 3.0);
    const std::vector<Frame> prepared = link.StepFrames();

    const struct {
        std::int32_t count;
        std::size_t kept; // of the three prepared frames
    } cases[] = {{5, 3}, {2, 2}, {4, 2}, {0, 0}, {1, 0}};
    for (const auto& c : cases) {
        link.SetPowerStepCount(c.count);
        const auto& frames = link.StepFrames();
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.count));
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], i < c.kept ? prepared[i] : Frame{}) << c.count << " " << i;
    }

    link.SetPowerStepCount(2);
    link.SetPowerReadData(1);
    const std::vector<Frame> before = link.StepFrames();
    EXPECT_THROW(link.SetPowerStepCount(-1), LinkError);
    EXPECT_THROW(link.SetPowerStepCount(0x7FFFFFFF), LinkError);
    EXPECT_EQ(link.StepFrames(), before);
}

TEST(StepFrames, StoringOutsideTheListIsRejected) {
    LinkUnderTest t;
    TSupplyLinkX& link = *t.link;
    EXPECT_THROW(link.SetPowerReadData(0), LinkError); // empty list
    link.SetPowerStepCount(2);
    for (std::int32_t index : {-1, 2, 1000})
        EXPECT_THROW(link.SetPowerCtrlMode(index, 1), LinkError) << index;
    EXPECT_EQ(link.StepFrames(), std::vector<Frame>(2));
}

TEST(StepFrames, EachMethodStoresItsCommandWithTheAddressOfTheMoment) {
    LinkUnderTest t;
    TSupplyLinkX& link = *t.link;
    const struct {
        std::function<void(std::int32_t)> prepare;
        Frame expected; // built with address 9
    } cases[] = {
        {[&](std::int32_t i) { link.SetPowerCtrlMode(i, 0x101); },
         BuildByteCommand(9, cmdCtrlMode, 1)},
        {[&](std::int32_t i) { link.SetPowerOutputState(i, 1); },
         BuildByteCommand(9, cmdOutputState, 1)},
        {[&](std::int32_t i) { link.SetPowerLocalKey(i, 0); }, BuildByteCommand(9, cmdLocalKey, 0)},
        {[&](std::int32_t i) { link.SetPowerVoltageMax(i, 70); },
         BuildValueCommand(9, cmdVoltageMax, 70)},
        {[&](std::int32_t i) { link.SetPowerVoltagePreset(i, 12.345); },
         BuildValueCommand(9, cmdVoltagePreset, 12.345)},
        {[&](std::int32_t i) { link.SetPowerCurrentPreset(i, 1.5); },
         BuildValueCommand(9, cmdCurrentPreset, 1.5)},
        {[&](std::int32_t i) { link.SetPowerReadData(i); }, BuildQuery(9, cmdReadStatus)},
        {[&](std::int32_t i) { link.SetPowerReadType(i); }, BuildQuery(9, cmdReadModel)},
    };
    link.SetPowerStepCount(static_cast<std::int32_t>(std::size(cases)));
    link.SetPowerAddress(9);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        cases[i].prepare(static_cast<std::int32_t>(i));
    link.SetPowerAddress(4); // frames already stored keep address 9
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(link.StepFrames()[i], cases[i].expected) << i;
}

TEST(StepFrames, RunStepsSendsStoredFramesAndNothingOutsideTheList) {
    PtyPair pty;
    LinkUnderTest t({{1, pty.SlavePath()}});
    TSupplyLinkX& link = *t.link;
    link.SetCommPort(1);
    EXPECT_FALSE(link.ReplyWatching());

    link.SetPowerStepCount(1);
    link.SetPowerRunSteps(1);
    EXPECT_TRUE(link.TransmitLampLit());
    EXPECT_FALSE(link.ReplyWatching());

    link.SetCommStart();
    link.SetPowerStepCount(2);
    link.SetPowerVoltagePreset(0, 5.0);
    link.SetPowerRunSteps(0);
    link.SetPowerRunSteps(1); // a never-prepared entry: 26 zero bytes
    link.SetPowerRunSteps(2);
    link.SetPowerRunSteps(-1);
    Bytes expected;
    const Frame preset = BuildValueCommand(0, cmdVoltagePreset, 5.0);
    expected.insert(expected.end(), preset.begin(), preset.end());
    expected.insert(expected.end(), kFrameSize, 0);
    EXPECT_EQ(pty.Read(expected.size()), expected);
    EXPECT_TRUE(pty.Drain(100ms).empty());

    link.SetPowerReadOutputData(); // sent at once, not stored
    const Frame status = BuildQuery(0, cmdReadStatus);
    EXPECT_EQ(pty.Read(kFrameSize), Bytes(status.begin(), status.end()));
    EXPECT_EQ(link.StepFrames().size(), 2u);
}

} // namespace

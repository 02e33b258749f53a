#include "sim/FrameAssembler.h"
#include "sim/ReplyTiming.h"

#include <gtest/gtest.h>

using namespace ln::sim;
using namespace std::chrono_literals;
using supplylink::Frame;

namespace {

const Clock::time_point t0{};

std::vector<std::uint8_t> Bytes(const Frame& frame) {
    return {frame.begin(), frame.end()};
}

} // namespace

TEST(FrameAssembler, GroupsBytesIntoFrames) {
    const Frame status = supplylink::BuildQuery(0, supplylink::cmdReadStatus);
    const Frame model = supplylink::BuildQuery(0, supplylink::cmdReadModel);

    FrameAssembler assembler;
    AssembledInput out;
    // Noise in front, a frame split over two reads, then two frames in one read.
    std::vector<std::uint8_t> first = {0x00, 0x13, 0x55};
    first.insert(first.end(), status.begin(), status.begin() + 10);
    assembler.Feed(first.data(), first.size(), t0, out);
    EXPECT_TRUE(out.frames.empty());
    EXPECT_EQ(out.discarded, (std::vector<std::uint8_t>{0x00, 0x13, 0x55}));
    assembler.Feed(status.data() + 10, 16, t0 + 5ms, out);
    auto both = Bytes(model);
    both.insert(both.end(), status.begin(), status.end());
    assembler.Feed(both.data(), both.size(), t0 + 10ms, out);

    ASSERT_EQ(out.frames.size(), 3u);
    EXPECT_EQ(out.frames[0], status);
    EXPECT_EQ(out.frames[1], model);
    EXPECT_EQ(out.frames[2], status);
    EXPECT_EQ(assembler.Pending(), 0u);
}

TEST(FrameAssembler, AbandonsAnIdlePartialFrameSoTheNextFrameIsNotShifted) {
    const Frame status = supplylink::BuildQuery(0, supplylink::cmdReadStatus);
    FrameAssembler assembler(50ms);
    AssembledInput out;
    const std::uint8_t stray[] = {0xAA, 0x01, 0x02};
    assembler.Feed(stray, sizeof stray, t0, out);
    ASSERT_EQ(assembler.Deadline(), t0 + 50ms);
    EXPECT_TRUE(assembler.Expire(t0 + 49ms).empty());

    assembler.Feed(status.data(), status.size(), t0 + 60ms, out);
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_EQ(out.frames[0], status);
    EXPECT_EQ(out.discarded, (std::vector<std::uint8_t>{0xAA, 0x01, 0x02}));
    EXPECT_FALSE(assembler.Deadline());
}

TEST(ReplyTiming, LineTimeAtCommonRates) {
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(LineTime(26, 9600)).count(),
              27083);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(LineTime(26, 38400)).count(),
              6771);
    EXPECT_EQ(LineTime(26, 0), Clock::duration::zero());
}

TEST(ReplyTiming, ReplyDelayPacingAndSilenceBetweenReplies) {
    ReplyTiming timing; // 30 ms delay, 9600 baud, 110 ms silence
    const auto line = LineTime(26, 9600);
    // A lone command: delay plus the time the reply takes on the line.
    EXPECT_EQ(ReplyWriteTime(timing, t0, std::nullopt, 26), t0 + 30ms + line);
    // The previous reply long ago changes nothing.
    EXPECT_EQ(ReplyWriteTime(timing, t0 + 1s, t0, 26), t0 + 1s + 30ms + line);
    // Right after a reply: the line stays silent 110 ms before the next reply starts.
    const auto last = t0 + 50ms;
    const auto next = ReplyWriteTime(timing, t0 + 60ms, last, 26);
    EXPECT_EQ(next, last + 110ms + line);
    EXPECT_GE(next - last, 110ms);
}

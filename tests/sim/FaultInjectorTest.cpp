/*
 * Checks how FaultInjector::Plan turns one reply frame into a TxPlan, a list of byte chunks, each
 * with the pause that precedes it. The injector keeps count of the replies it has planned, so the
 * "every Nth" faults (drop, split, double, garbage, corrupt) depend on how many Plan calls came
 * before. Silence windows depend on the time passed to Plan. The Shapes helper reduces each plan
 * to its chunk sizes so that whole fault sequences can be compared in a single table.
 */
#include "sim/FaultInjector.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ln::sim;
using namespace std::chrono_literals;
using supplylink::Frame;

namespace {

// A default-constructed time point serves as the common origin. Every test expresses its times as
// offsets from it.
const Clock::time_point kStart{};
// A fixed 26-byte result reply. The expected shapes below are multiples and halves of 26.
const Frame kReply = supplylink::BuildResultReply(0, supplylink::resOperationCorrect);

// The sizes of the writes planned for each of `count` replies.
std::vector<std::vector<std::size_t>> Shapes(FaultInjector& injector, int count) {
    std::vector<std::vector<std::size_t>> shapes;
    for (int i = 0; i < count; ++i) {
        std::vector<std::size_t> sizes;
        // The 200 ms spacing gives each reply its own timestamp, so counted faults can be checked
        // apart from silence.
        for (const auto& chunk : injector.Plan(kReply, kStart + i * 200ms).chunks)
            sizes.push_back(chunk.bytes.size());
        shapes.push_back(sizes);
    }
    return shapes;
}

} // namespace

// Counting starts at 1, and reply k is hit when N divides k: "drop every 2nd" removes replies 2
// and 4. Splitting halves 26 bytes into 13 + 13, doubling sends 52 bytes in one write, and garbage
// adds 5 bytes to make 31. When drop and double both apply, drop wins. When double and split both
// apply, the cut falls between the two copies, giving two writes of 26.
TEST(FaultInjector, EveryKthReplyShapes) {
    using Shape = std::vector<std::vector<std::size_t>>;
    const std::vector<std::size_t> whole = {26}, none = {};
    struct Case {
        const char* name;
        std::function<void(FaultSettings&)> set;
        Shape expected;
    };
    const Case cases[] = {
        {"no faults", [](FaultSettings&) {}, {whole, whole, whole, whole}},
        {"drop every 2nd", [](FaultSettings& f) { f.DropEvery = 2; }, {whole, none, whole, none}},
        {"split every 3rd",
         [](FaultSettings& f) { f.SplitEvery = 3; },
         {whole, whole, {13, 13}, whole}},
        {"double every 2nd",
         [](FaultSettings& f) { f.DoubleEvery = 2; },
         {whole, {52}, whole, {52}}},
        {"garbage every 4th",
         [](FaultSettings& f) {
             f.GarbageEvery = 4;
             f.GarbageBytes = 5;
         },
         {whole, whole, whole, {31}}},
        {"drop wins over the rest",
         [](FaultSettings& f) {
             f.DropEvery = 1;
             f.DoubleEvery = 1;
         },
         {none, none, none, none}},
        {"double and split together",
         [](FaultSettings& f) {
             f.DoubleEvery = 1;
             f.SplitEvery = 1;
         },
         {{26, 26}, {26, 26}, {26, 26}, {26, 26}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultSettings settings;
        c.set(settings);
        FaultInjector injector(settings);
        EXPECT_EQ(Shapes(injector, 4), c.expected);
    }
}

// With CorruptEvery = 2 only the second reply fails the frame check. Its first 25 bytes still
// match the original, so the corruption is confined to the final byte.
TEST(FaultInjector, CorruptedReplyFailsTheChecksumAndKeepsItsContent) {
    FaultSettings settings;
    settings.CorruptEvery = 2;
    FaultInjector injector(settings);
    const auto first = injector.Plan(kReply, kStart).chunks.at(0).bytes;
    const auto second = injector.Plan(kReply, kStart).chunks.at(0).bytes;
    EXPECT_TRUE(supplylink::IsValidFrame(first.data(), first.size()));
    EXPECT_FALSE(supplylink::IsValidFrame(second.data(), second.size()));
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + 25, kReply.begin()));
}

// The first chunk goes out at once and the second waits 180 ms. Joined, the two chunks reproduce
// the reply exactly, so splitting drops no bytes.
TEST(FaultInjector, SplitPauseComesBeforeTheSecondPart) {
    FaultSettings settings;
    settings.SplitEvery = 1;
    settings.SplitPause = 180ms;
    FaultInjector injector(settings);
    const TxPlan plan = injector.Plan(kReply, kStart);
    ASSERT_EQ(plan.chunks.size(), 2u);
    EXPECT_EQ(plan.chunks[0].pauseBefore, Clock::duration::zero());
    EXPECT_EQ(plan.chunks[1].pauseBefore, 180ms);
    std::vector<std::uint8_t> joined = plan.chunks[0].bytes;
    joined.insert(joined.end(), plan.chunks[1].bytes.begin(), plan.chunks[1].bytes.end());
    EXPECT_TRUE(std::equal(joined.begin(), joined.end(), kReply.begin()));
}

// Replies are planned at 0, 100, ..., 500 ms. With a 250 ms window after one reply, silence starts
// at the 100 ms reply and lasts until 350 ms: 100, 200 and 300 ms are withheld and 400 ms goes
// out. A window alone starts at 0, so with 150 ms the replies at 0 and 100 ms are withheld and the
// one at 200 ms is sent.
TEST(FaultInjector, Silence) {
    struct Case {
        const char* name;
        std::function<void(FaultSettings&)> set;
        // Whether replies 1..6, planned 100 ms apart, go out.
        std::vector<bool> sent;
    };
    const Case cases[] = {
        {"after 2 replies, for good",
         [](FaultSettings& f) {
             f.SilentAfter = 2;
             f.SilentAfterSet = true;
         },
         {true, true, false, false, false, false}},
        {"after 1 reply, for 250 ms",
         [](FaultSettings& f) {
             f.SilentAfter = 1;
             f.SilentAfterSet = true;
             f.SilentFor = 250ms;
         },
         {true, false, false, false, true, true}},
        {"a period alone starts at once",
         [](FaultSettings& f) { f.SilentFor = 150ms; },
         {false, false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultSettings settings;
        c.set(settings);
        FaultInjector injector(settings);
        std::vector<bool> sent;
        for (int i = 0; i < 6; ++i)
            sent.push_back(!injector.Plan(kReply, kStart + i * 100ms).chunks.empty());
        EXPECT_EQ(sent, c.sent);
    }
}

// Silence without a duration lasts until Unsilence, even 10 s later. With 1 s the window ends
// exclusively: still silent at 999 ms, speaking again at exactly 1 s.
TEST(FaultInjector, SilenceToggledAtRunTime) {
    FaultInjector injector(FaultSettings{});
    injector.Silence(kStart);
    EXPECT_TRUE(injector.Plan(kReply, kStart + 10s).chunks.empty());
    injector.Unsilence();
    EXPECT_FALSE(injector.Plan(kReply, kStart + 10s).chunks.empty());
    injector.Silence(kStart, 1s);
    EXPECT_TRUE(injector.IsSilent(kStart + 999ms));
    EXPECT_FALSE(injector.IsSilent(kStart + 1s));
}

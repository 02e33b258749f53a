// What comes before the parser: cutting the byte stream into lines with the
// 4 kB limit, and the per-connection error queue.
#include "parser/LineAssembler.h"
#include "parser/ScpiErrors.h"

#include <gtest/gtest.h>

namespace ln::scpi {
namespace {

std::vector<InputLine> FeedAll(LineAssembler& assembler, const std::vector<std::string>& pieces) {
    std::vector<InputLine> lines;
    for (const std::string& piece : pieces)
        assembler.Feed(piece, lines);
    return lines;
}

TEST(LineAssembler, CutsAtNewlineDroppingACarriageReturnBeforeIt) {
    LineAssembler assembler;
    const auto lines = FeedAll(assembler, {"*IDN?\r\nVOL", "T 5\nMEAS", ":VOLT?\r", "\n\n"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "*IDN?");
    EXPECT_EQ(lines[1].text, "VOLT 5");
    EXPECT_EQ(lines[2].text, "MEAS:VOLT?");
    EXPECT_EQ(lines[3].text, "");
    EXPECT_EQ(assembler.Pending(), 0u);
}

TEST(LineAssembler, KeepsALineOfExactlyTheLimitAndDropsOneByteMore) {
    const struct {
        std::size_t length;
        const char* ending;
        bool overrun;
    } cases[] = {{kMaxLineLength, "\n", false},
                 {kMaxLineLength, "\r\n", false},
                 {kMaxLineLength + 1, "\n", true},
                 {kMaxLineLength + 1, "\r\n", true}};
    for (const auto& c : cases) {
        LineAssembler assembler;
        const auto lines = FeedAll(assembler, {std::string(c.length, 'A') + c.ending + "*OPC?\n"});
        ASSERT_EQ(lines.size(), 2u) << c.length;
        EXPECT_EQ(lines[0].overrun, c.overrun) << c.length << " " << c.ending;
        EXPECT_EQ(lines[0].text.size(), c.overrun ? 0u : c.length);
        EXPECT_EQ(lines[1].text, "*OPC?");
    }
}

TEST(LineAssembler, AHugeLineIsDiscardedAsItComesNotHeld) {
    LineAssembler assembler;
    std::vector<InputLine> lines;
    for (int i = 0; i < 100; ++i) {
        assembler.Feed(std::string(1024, 'x'), lines);
        EXPECT_LE(assembler.Pending(), kMaxLineLength + 1);
    }
    EXPECT_TRUE(lines.empty());
    assembler.Feed("\n*IDN?\n", lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].overrun);
    EXPECT_EQ(lines[1].text, "*IDN?");
}

TEST(ErrorQueue, ReadsOldestFirstThenNoError) {
    ErrorQueue queue;
    queue.Push(kUndefinedHeader, "FOO");
    queue.Push(kDataOutOfRange);
    EXPECT_EQ(queue.PopFormatted(), "-113,\"Undefined header;FOO\"");
    EXPECT_EQ(queue.PopFormatted(), "-222,\"Data out of range\"");
    EXPECT_EQ(queue.PopFormatted(), "0,\"No error\"");
    EXPECT_EQ(queue.PopFormatted(), "0,\"No error\"");
}

TEST(ErrorQueue, OverflowKeepsTheOldestAndEndsWithQueueOverflow) {
    ErrorQueue queue;
    for (int i = 0; i < 25; ++i)
        queue.Push(kUndefinedHeader, "H" + std::to_string(i));
    ASSERT_EQ(queue.Size(), ErrorQueue::kCapacity);
    for (std::size_t i = 0; i + 1 < ErrorQueue::kCapacity; ++i)
        EXPECT_EQ(queue.PopFormatted(), "-113,\"Undefined header;H" + std::to_string(i) + "\"");
    EXPECT_EQ(queue.PopFormatted(), "-350,\"Queue overflow\"");
    EXPECT_EQ(queue.PopFormatted(), "0,\"No error\"");
}

TEST(ErrorQueue, DetailsFromClientsCannotBreakTheAnswer) {
    ErrorQueue queue;
    queue.Push(kUndefinedHeader, "A\"B\x01" + std::string(100, 'C'));
    const std::string answer = queue.PopFormatted();
    EXPECT_EQ(answer.find('\x01'), std::string::npos);
    EXPECT_EQ(answer.find('"', 0), answer.find("\"Undefined"));
    EXPECT_EQ(std::count(answer.begin(), answer.end(), '"'), 2);
    EXPECT_LT(answer.size(), 80u);
}

} // namespace
} // namespace ln::scpi

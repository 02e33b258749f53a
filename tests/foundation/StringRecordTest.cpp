#include "common/StringRecord.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ln;

TEST(StringRecord, RoundTripsAnyBytes) {
    const std::string texts[] = {"", "LN4305", std::string("a\0b", 3), "\xC4\xE3\xBA\xC3\xFF",
                                 std::string(0xFFFF, 'x')};
    for (const auto& text : texts) {
        std::stringstream stream;
        WriteStringRecord(stream, text);
        EXPECT_EQ(stream.str().size(), text.size() + 3);
        EXPECT_EQ(stream.str().back(), '\0');
        EXPECT_EQ(ReadStringRecord(stream, "a name"), text);
    }
}

TEST(StringRecord, WritesLittleEndianLength) {
    std::stringstream stream;
    WriteStringRecord(stream, std::string(0x0102, 'z'));
    EXPECT_EQ(stream.str()[0], '\x02');
    EXPECT_EQ(stream.str()[1], '\x01');
}

TEST(StringRecord, TerminatorIsSkippedWhateverItHolds) {
    std::stringstream stream(std::string("\x02\x00hi\x07\x01\x00z\x00", 10));
    EXPECT_EQ(ReadStringRecord(stream, "first"), "hi");
    EXPECT_EQ(ReadStringRecord(stream, "second"), "z");
}

TEST(StringRecord, TruncatedInputIsAClearError) {
    struct Case {
        std::string bytes;
        const char* expectedPart;
    } cases[] = {
        {std::string("\x05", 1), "the length of the model name"},
        {std::string("\x05\x00"
                     "ab",
                     4),
         "the model name"},
        {std::string("\x02\x00"
                     "ab",
                     4),
         "the terminator of the model name"},
        {std::string(), "the length of the model name"},
    };
    for (const auto& c : cases) {
        std::stringstream stream(c.bytes);
        try {
            ReadStringRecord(stream, "the model name");
            ADD_FAILURE() << "no error for " << c.bytes.size() << " bytes";
        } catch (const FileFormatError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("Unexpected end of file while reading ") + c.expectedPart);
        }
    }
}

TEST(StringRecord, TooLongTextIsRefused) {
    std::stringstream stream;
    EXPECT_THROW(WriteStringRecord(stream, std::string(0x10000, 'x')), std::length_error);
}

TEST(BinaryNumbers, RoundTripAndTruncation) {
    std::stringstream stream;
    WriteU8(stream, 0xFE);
    WriteU16(stream, 0xBEEF);
    WriteI32(stream, -2);
    WriteDouble(stream, -12.5);
    EXPECT_EQ(stream.str().size(), 15u);
    EXPECT_EQ(ReadU8(stream, "a"), 0xFE);
    EXPECT_EQ(ReadU16(stream, "b"), 0xBEEF);
    EXPECT_EQ(ReadI32(stream, "c"), -2);
    EXPECT_EQ(ReadDouble(stream, "d"), -12.5);
    EXPECT_THROW(ReadDouble(stream, "e"), FileFormatError);
}

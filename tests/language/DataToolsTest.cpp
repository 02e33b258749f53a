#include "ConfigSource.h"
#include "LanguageSource.h"
#include "PowerTypeSource.h"
#include "TextSource.h"
#include "common/StringRecord.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ln;
using namespace ln::data;

namespace {

template <typename Parse> std::string ErrorOf(Parse parse, const std::string& source) {
    std::istringstream in(source);
    try {
        parse(in);
    } catch (const SourceError& error) {
        return error.what();
    }
    return "(no error)";
}

const std::string kConfigKeys = "SupplyAddress=1\nPortIndex=2\nBaudRate=19200\n"
                                "VoltageArrowStep=0.1\nVoltagePageStep=1\nVoltageWheelStep=0.5\n"
                                "CurrentArrowStep=0.01\nCurrentPageStep=0.1\n"
                                "CurrentWheelStep=0.001\nConfigReserved=-7\nConfigFlag=3\n";

} // namespace

TEST(PowerTypeSource, WritesCountPlusOneAndSixRecordsPerModel) {
    std::istringstream source("# models\n4301;30;3;90;2;30 V / 3 A\r\n\n4303A; 30 ;5;150;3;\n");
    const auto models = ParsePowerTypes(source);
    ASSERT_EQ(models.size(), 2u);
    std::stringstream file;
    WritePowerTypes(file, models);
    EXPECT_EQ(ReadI32(file, "count"), 3);
    const char* expected[] = {"4301",  "30", "3", "90",  "2", "30 V / 3 A",
                              "4303A", "30", "5", "150", "3", ""};
    for (const char* text : expected)
        EXPECT_EQ(ReadStringRecord(file, "field"), text);
    EXPECT_EQ(file.peek(), std::char_traits<char>::eof());
}

TEST(PowerTypeSource, RejectsBadLines) {
    const auto parse = [](std::istream& in) { ParsePowerTypes(in); };
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"4301;30;3;90;2\n", "line 1: expected 6 fields separated by ';', found 5"},
        {"# c\n430;30;3;90;2;n\n", "line 2: model name '430' must have 4 or 5 characters"},
        {"430100;30;3;90;2;n\n", "line 1: model name '430100' must have 4 or 5 characters"},
        {"4301;3O;3;90;2;n\n", "line 1: maximum voltage: '3O' is not a valid floating point value"},
        {"4301;30;-3;90;2;n\n", "line 1: maximum current must not be negative"},
        {"4301;30;3;90;256;n\n", "line 1: decimals '256' must be a whole number 0..255"},
        {"4301;30;3;90;2.5;n\n", "line 1: decimals '2.5' must be a whole number 0..255"},
        {"# nothing\n", "a model table needs 1 to 256 models, found 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(parse, c.source), c.error);
}

TEST(ConfigSource, WritesTheSixtyByteLayout) {
    std::istringstream source(kConfigKeys + "ReloadLastParam=1\n");
    std::stringstream file;
    WriteConfig(file, ParseConfig(source));
    ASSERT_EQ(file.str().size(), kConfigFileSize);
    EXPECT_EQ(ReadU8(file, "address"), 1);
    EXPECT_EQ(ReadU8(file, "port"), 2);
    EXPECT_EQ(ReadI32(file, "baud"), 19200);
    for (double step : {0.1, 1.0, 0.5, 0.01, 0.1, 0.001})
        EXPECT_EQ(ReadDouble(file, "step"), step);
    EXPECT_EQ(ReadI32(file, "reserved"), -7);
    EXPECT_EQ(ReadU8(file, "flag"), 3);
    EXPECT_EQ(ReadU8(file, "reload"), 1);
}

TEST(ConfigSource, RejectsBadSettings) {
    const auto parse = [](std::istream& in) { ParseConfig(in); };
    struct Case {
        std::string source;
        const char* error;
    } cases[] = {
        {kConfigKeys, "key 'ReloadLastParam' is missing"},
        {kConfigKeys + "ReloadLastParam=0\nReloadLastParam=1\n",
         "line 13: 'ReloadLastParam' is given twice"},
        {"SupplyAddress=256\n", "line 1: '256' is outside 0..255"},
        {"BaudRate=96OO\n", "line 1: '96OO' is not a whole number"},
        {"Speed=9600\n", "line 1: unknown key 'Speed'"},
        {"BaudRate 9600\n", "line 1: expected Key=value"},
        {"VoltageArrowStep=fast\n", "line 1: 'fast' is not a valid floating point value"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(parse, c.source), c.error);
}

TEST(LanguageSource, KeepsTextsExactlyAsWritten) {
    std::istringstream source("# comment\n1\t Model \r\n0\tLN4300\n2\t\n");
    const auto texts = ParseLanguageSource(source, 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"LN4300", " Model ", ""}));
}

TEST(LanguageSource, RejectsIncompleteOrBadSources) {
    const auto parse = [](std::istream& in) { ParseLanguageSource(in, 3); };
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"0\ta\n1\tb\n", "index 2 has no text"},
        {"0\ta\n0\tb\n", "line 2: index 0 is given twice"},
        {"0\ta\n3\tb\n", "line 2: index 3 is beyond the table of 3"},
        {"0 a\n", "line 1: expected index, a tab, then the text"},
        {"x\ta\n", "line 1: 'x' is not a text index"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(parse, c.source), c.error);
}

TEST(LanguageSource, RefusesMoreThan255Texts) {
    LanguageFileParts parts;
    parts.texts.resize(256);
    std::ostringstream out;
    EXPECT_THROW(WriteLanguageFile(out, parts), std::length_error);
}

// The SCPI parser, line by line: which command a header names, what its
// argument reads as, and which error a malformed line gives.
#include "parser/ScpiParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <ostream>

namespace ln::scpi {
namespace {

// A case is named by its line, so that each case keeps the same test name from
// build to build; bytes that are not printable, and the few that CMake or the
// test lists read as syntax, show as \xNN.
void PrintLine(const char* line, std::ostream* os) {
    *os << '"';
    for (const char* c = line; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F && std::strchr("\\\";[]", byte) == nullptr) {
            *os << *c;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            *os << "\\x" << hex[byte >> 4] << hex[byte & 0xF];
        }
    }
    *os << '"';
}

struct HeaderCase {
    const char* line;
    CommandId id;
    bool query;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
    PrintLine(c.line, os);
}

class HeaderResolves : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderResolves, ToItsCommand) {
    const HeaderCase& c = GetParam();
    const ParsedLine parsed = ParseLine(c.line);
    ASSERT_FALSE(parsed.error) << c.line << " gave " << parsed.error->code;
    ASSERT_EQ(parsed.commands.size(), 1u) << c.line;
    EXPECT_EQ(parsed.commands[0].id, c.id) << c.line;
    EXPECT_EQ(parsed.commands[0].query, c.query) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    ShortLongCaseAndOptionalNodes, HeaderResolves,
    ::testing::Values(HeaderCase{"*IDN?", CommandId::Identify, true},
                      HeaderCase{"*idn?", CommandId::Identify, true},
                      HeaderCase{"*RST", CommandId::Reset, false},
                      HeaderCase{"*OPC?", CommandId::OperationComplete, true},
                      HeaderCase{"*OPC", CommandId::OperationComplete, false},
                      HeaderCase{"SYST:ERR?", CommandId::SystemError, true},
                      HeaderCase{"system:error:next?", CommandId::SystemError, true},
                      HeaderCase{":SYSTem:ERRor?", CommandId::SystemError, true},
                      HeaderCase{"SYST:REM", CommandId::SystemRemote, false},
                      HeaderCase{"SYSTEM:LOCAL", CommandId::SystemLocal, false},
                      HeaderCase{"VOLT 5", CommandId::Voltage, false},
                      HeaderCase{"volt?", CommandId::Voltage, true},
                      HeaderCase{"SOUR:VOLT:LEV:IMM 5", CommandId::Voltage, false},
                      HeaderCase{"source:voltage:level:immediate:amplitude 5", CommandId::Voltage,
                                 false},
                      HeaderCase{"VOLT:IMM 5", CommandId::Voltage, false},
                      HeaderCase{"CURR 1", CommandId::Current, false},
                      HeaderCase{"SOURce:CURRent:LEVel?", CommandId::Current, true},
                      HeaderCase{"VOLT:PROT 20", CommandId::VoltageProtection, false},
                      HeaderCase{"SOUR:VOLT:PROT:LEV?", CommandId::VoltageProtection, true},
                      HeaderCase{"OUTP ON", CommandId::Output, false},
                      HeaderCase{"OUTPUT:STATE?", CommandId::Output, true},
                      HeaderCase{"MEAS:VOLT?", CommandId::MeasureVoltage, true},
                      HeaderCase{"MEASure:SCALar:VOLTage:DC?", CommandId::MeasureVoltage, true},
                      HeaderCase{"meas:curr:dc?", CommandId::MeasureCurrent, true},
                      HeaderCase{"STAT:QUES:COND?", CommandId::QuestionableCondition, true},
                      HeaderCase{"  VOLT   5  ", CommandId::Voltage, false},
                      HeaderCase{"VOLT\t5", CommandId::Voltage, false}));

struct ErrorCase {
    const char* line;
    int code;
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    PrintLine(c.line, os);
}

class LineIsRefused : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LineIsRefused, WithItsError) {
    const ErrorCase& c = GetParam();
    const ParsedLine parsed = ParseLine(c.line);
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->code, c.code) << c.line;
    EXPECT_TRUE(parsed.commands.empty()) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, LineIsRefused,
    ::testing::Values(
        // headers
        ErrorCase{"FOO", kUndefinedHeader}, ErrorCase{"VOLTA 5", kUndefinedHeader},
        ErrorCase{"VOL 5", kUndefinedHeader},       // neither short nor long form
        ErrorCase{"VOLT5", kUndefinedHeader},       // no space before the number
        ErrorCase{"SOUR 5", kUndefinedHeader},      // an optional node alone
        ErrorCase{"MEAS:VOLT 5", kUndefinedHeader}, // query-only without '?'
        ErrorCase{"*RST?", kUndefinedHeader},       // command-only with '?'
        ErrorCase{"SYST:REM?", kUndefinedHeader}, ErrorCase{"VOLT:LEV:LEV 5", kUndefinedHeader},
        ErrorCase{"VOLTAGEVOLTAGE 5", kProgramMnemonicTooLong}, ErrorCase{":", kSyntaxError},
        ErrorCase{"VOLT: 5", kSyntaxError}, ErrorCase{"5", kSyntaxError},
        ErrorCase{"?", kSyntaxError}, ErrorCase{"VOLT,5", kSyntaxError},
        ErrorCase{"VOLT? ?", kDataTypeError}, ErrorCase{"VOLT\x01 5", kInvalidCharacter},
        ErrorCase{"VOLT \xC3\xA9", kInvalidCharacter},
        // parameters
        ErrorCase{"VOLT", kMissingParameter}, ErrorCase{"OUTP", kMissingParameter},
        ErrorCase{"VOLT 5,6", kParameterNotAllowed}, ErrorCase{"*IDN? 1", kParameterNotAllowed},
        ErrorCase{"*RST 1", kParameterNotAllowed}, ErrorCase{"VOLT 5,", kSyntaxError},
        ErrorCase{"VOLT abc", kDataTypeError}, ErrorCase{"VOLT 1.2.3", kDataTypeError},
        ErrorCase{"VOLT \"5\"", kDataTypeError}, ErrorCase{"VOLT \"5", kSyntaxError},
        ErrorCase{"VOLT .", kDataTypeError}, ErrorCase{"VOLT -", kDataTypeError},
        ErrorCase{"VOLT 5 A", kInvalidSuffix}, ErrorCase{"CURR 5V", kInvalidSuffix},
        ErrorCase{"VOLT 5E", kInvalidSuffix}, ErrorCase{"VOLT 5 kV", kInvalidSuffix},
        ErrorCase{"VOLT 1e999", kDataOutOfRange}, ErrorCase{"OUTP MAYBE", kIllegalParameterValue},
        ErrorCase{"OUTP 1V", kInvalidSuffix}, ErrorCase{"VOLT? 5", kIllegalParameterValue}));

struct NumberCase {
    const char* line;
    NumericArgument::Kind kind;
    double value;
};
void PrintTo(const NumberCase& c, std::ostream* os) {
    PrintLine(c.line, os);
}

class NumberReads : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReads, InBaseUnits) {
    const NumberCase& c = GetParam();
    const ParsedLine parsed = ParseLine(c.line);
    ASSERT_FALSE(parsed.error) << c.line << " gave " << parsed.error->code;
    ASSERT_EQ(parsed.commands.size(), 1u);
    ASSERT_TRUE(parsed.commands[0].number) << c.line;
    EXPECT_EQ(parsed.commands[0].number->kind, c.kind) << c.line;
    EXPECT_DOUBLE_EQ(parsed.commands[0].number->value, c.value) << c.line;
}

using K = NumericArgument::Kind;
INSTANTIATE_TEST_SUITE_P(
    UnitsAndKeywords, NumberReads,
    ::testing::Values(
        NumberCase{"VOLT 5", K::Value, 5}, NumberCase{"VOLT +5.25", K::Value, 5.25},
        NumberCase{"VOLT .5", K::Value, 0.5}, NumberCase{"VOLT 5.", K::Value, 5},
        NumberCase{"VOLT 1.5E1", K::Value, 15}, NumberCase{"VOLT 2500e-3", K::Value, 2.5},
        NumberCase{"VOLT 5V", K::Value, 5}, NumberCase{"VOLT 5 v", K::Value, 5},
        NumberCase{"VOLT 250 mV", K::Value, 0.25}, NumberCase{"VOLT 250MV", K::Value, 0.25},
        NumberCase{"CURR 1.5 A", K::Value, 1.5}, NumberCase{"CURR 150mA", K::Value, 0.15},
        NumberCase{"VOLT -1", K::Value, -1}, // refused later, not by the parser
        // Below what a double holds reads as zero, as 1e-5 rounds to it later.
        NumberCase{"VOLT 1e-400", K::Value, 0}, NumberCase{"CURR 1E-5", K::Value, 1e-5},
        NumberCase{"VOLT MIN", K::Minimum, 0}, NumberCase{"VOLT minimum", K::Minimum, 0},
        NumberCase{"CURR MAX", K::Maximum, 0}, NumberCase{"VOLT:PROT Maximum", K::Maximum, 0},
        NumberCase{"VOLT DEF", K::Default, 0}, NumberCase{"CURR default", K::Default, 0},
        NumberCase{"VOLT? MAX", K::Maximum, 0}, NumberCase{"CURR? min", K::Minimum, 0}));

TEST(BooleanArgument, AcceptsOnOffOneAndZeroOnly) {
    const struct {
        const char* line;
        std::optional<bool> state; // none: refused with -224
    } cases[] = {{"OUTP ON", true},          {"OUTP off", false},         {"OUTP 1", true},
                 {"OUTP 0", false},          {"OUTP 1.0", true},          {"OUTP +0", false},
                 {"OUTP 0.4", std::nullopt}, {"OUTP 0.5", std::nullopt},  {"OUTP 2", std::nullopt},
                 {"OUTP -1", std::nullopt},  {"OUTP MAYBE", std::nullopt}};
    for (const auto& c : cases) {
        const ParsedLine parsed = ParseLine(c.line);
        if (!c.state) {
            ASSERT_TRUE(parsed.error) << c.line;
            EXPECT_EQ(parsed.error->code, kIllegalParameterValue) << c.line;
            continue;
        }
        ASSERT_FALSE(parsed.error) << c.line;
        ASSERT_TRUE(parsed.commands.at(0).state) << c.line;
        EXPECT_EQ(*parsed.commands[0].state, *c.state) << c.line;
    }
}

TEST(CompoundLine, FollowsThePathOfTheCommandBefore) {
    const ParsedLine parsed = ParseLine("MEAS:VOLT?;CURR?;*OPC?;:VOLT:PROT 20;LEV 5");
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.commands.size(), 5u);
    EXPECT_EQ(parsed.commands[0].id, CommandId::MeasureVoltage);
    EXPECT_EQ(parsed.commands[1].id, CommandId::MeasureCurrent); // below MEAS:
    EXPECT_EQ(parsed.commands[2].id, CommandId::OperationComplete);
    EXPECT_EQ(parsed.commands[3].id, CommandId::VoltageProtection); // ':' starts at the root
    EXPECT_EQ(parsed.commands[4].id, CommandId::Voltage);           // VOLT:LEV
}

TEST(CompoundLine, FallsBackToTheRootWhenThePathDoesNotFit) {
    const ParsedLine parsed = ParseLine("SOUR:VOLT 5;CURR 1;OUTP ON;VOLT?");
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.commands.size(), 4u);
    EXPECT_EQ(parsed.commands[1].id, CommandId::Current);
    EXPECT_EQ(parsed.commands[2].id, CommandId::Output);
    EXPECT_EQ(parsed.commands[3].id, CommandId::Voltage);
}

TEST(CompoundLine, KeepsTheCommandsBeforeAnErrorAndNothingAfter) {
    const ParsedLine parsed = ParseLine("VOLT 5;BOGUS;CURR 1");
    ASSERT_EQ(parsed.commands.size(), 1u);
    EXPECT_EQ(parsed.commands[0].id, CommandId::Voltage);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->code, kUndefinedHeader);
    EXPECT_EQ(parsed.error->detail, "BOGUS");
}

TEST(CompoundLine, EmptyCommandsAndLinesAreNothing) {
    for (const char* line : {"", "   ", ";", ";;", "VOLT 5;", "VOLT 5;;"}) {
        const ParsedLine parsed = ParseLine(line);
        EXPECT_FALSE(parsed.error) << "'" << line << "'";
    }
    EXPECT_EQ(ParseLine("VOLT 5;;CURR 1").commands.size(), 2u);
}

TEST(CompoundLine, SemicolonInsideQuotesDoesNotEndTheCommand) {
    const ParsedLine parsed = ParseLine("VOLT \"5;CURR 1\"");
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->code, kDataTypeError);
    EXPECT_TRUE(parsed.commands.empty());
}

} // namespace
} // namespace ln::scpi

// The status reply and the command result, decoded the one way every front
// end now shares.
#include "core/CommandOutcome.h"
#include "core/ModelLimits.h"
#include "core/SupplyStatus.h"

#include <gtest/gtest.h>

namespace ln::core {
namespace {

TEST(StatusDecoding, CodesBecomeFields) {
    const struct {
        const char* what;
        RawStatus raw;
        bool outputOn, pcControl, localKey, overTemperature;
        Regulation regulation;
    } cases[] = {
        {"all off", {}, false, false, false, false, Regulation::None},
        {"output on",
         {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4},
         true,
         false,
         false,
         false,
         Regulation::ConstantVoltage},
        // Only the state byte's low byte is the output.
        {"bits above the state byte",
         {0, 0, 0, 0, 0, 0x100, 0, 0, 0, 0, 0},
         false,
         false,
         false,
         false,
         Regulation::None},
        {"PC control",
         {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 8},
         false,
         true,
         false,
         false,
         Regulation::ConstantCurrent},
        // Nothing but 1 is PC control.
        {"another control mode",
         {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
         false,
         false,
         false,
         false,
         Regulation::None},
        // The local key arrives as a signed byte.
        {"local key, hot",
         {0, 0, 0, 0, 0, 0, 0, 0, 1, -1, 12},
         false,
         false,
         true,
         true,
         Regulation::Unregulated},
        {"a regulation code the supply does not define",
         {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 5},
         true,
         true,
         false,
         false,
         Regulation::None},
        {"regulation bits together",
         {0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 4 | 8 | 16},
         true,
         true,
         false,
         false,
         Regulation::None},
    };
    for (const auto& c : cases) {
        const SupplyStatus s = DecodeStatus(c.raw);
        EXPECT_EQ(s.outputOn, c.outputOn) << c.what;
        EXPECT_EQ(s.pcControl, c.pcControl) << c.what;
        EXPECT_EQ(s.localKey, c.localKey) << c.what;
        EXPECT_EQ(s.overTemperature, c.overTemperature) << c.what;
        EXPECT_EQ(s.regulation, c.regulation) << c.what;
    }
}

TEST(StatusDecoding, ReadingsKeepTheirPlaces) {
    RawStatus raw;
    raw.current = 1.5;
    raw.currentPreset = 2.5;
    raw.voltage = 11.5;
    raw.voltagePreset = 12.5;
    raw.voltageMax = 30.5;
    const SupplyStatus s = DecodeStatus(raw);
    EXPECT_EQ(s.current, 1.5);
    EXPECT_EQ(s.currentPreset, 2.5);
    EXPECT_EQ(s.voltage, 11.5);
    EXPECT_EQ(s.voltagePreset, 12.5);
    EXPECT_EQ(s.voltageLimit, 30.5);
}

TEST(StatusDecoding, RegulationShortNames) {
    EXPECT_STREQ(RegulationShortName(Regulation::ConstantVoltage), "CV");
    EXPECT_STREQ(RegulationShortName(Regulation::ConstantCurrent), "CC");
    EXPECT_STREQ(RegulationShortName(Regulation::Unregulated), "UR");
    EXPECT_STREQ(RegulationShortName(Regulation::None), "");
}

TEST(CommandResults, MapToOutcomes) {
    const struct {
        std::int32_t result;
        CommandOutcome outcome;
        bool decided; // sending again would change nothing
    } cases[] = {
        {SUPPLYLINK_RESULT_OPERATION_CORRECT, CommandOutcome::Done, true},
        {SUPPLYLINK_RESULT_CHECK_ERROR, CommandOutcome::Resend, false},
        {SUPPLYLINK_RESULT_ERROR_PARAM, CommandOutcome::OutOfRange, true},
        {SUPPLYLINK_RESULT_ERROR_COMMAND, CommandOutcome::UnknownCommand, true},
        {SUPPLYLINK_RESULT_ERROR_INEFFICACY_COMMAND, CommandOutcome::NotUnderPcControl, true},
        // Only the low byte is the result.
        {0x100 | SUPPLYLINK_RESULT_OPERATION_CORRECT, CommandOutcome::Done, true},
        {0x00, CommandOutcome::Unknown, false},
        {0x81, CommandOutcome::Unknown, false},
        {-1, CommandOutcome::Unknown, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutcomeOfResult(c.result), c.outcome) << std::hex << c.result;
        EXPECT_EQ(SupplyDecided(OutcomeOfResult(c.result)), c.decided) << std::hex << c.result;
    }
    EXPECT_FALSE(SupplyDecided(CommandOutcome::NoReply));
    EXPECT_FALSE(SupplyDecided(CommandOutcome::NoSupply));
}

TEST(ModelLimitsTable, FindsShippedModelsByTheirReportedName) {
    const struct {
        const char* reported;
        bool known;
        double maxVoltage, maxCurrent;
    } cases[] = {
        {"4303A", true, 30, 5},
        {"4301 ", true, 30, 3}, // four-letter names come with a trailing blank
        {"4399", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto limits = FindModelLimits(c.reported);
        ASSERT_EQ(limits.has_value(), c.known) << c.reported;
        if (limits) {
            EXPECT_EQ(limits->maxVoltage, c.maxVoltage) << c.reported;
            EXPECT_EQ(limits->maxCurrent, c.maxCurrent) << c.reported;
        }
    }
    // NULs after the name do not count either.
    const auto padded = FindModelLimits(std::string("4320\0", 5));
    ASSERT_TRUE(padded.has_value());
    EXPECT_EQ(padded->maxCurrent, 20);
}

} // namespace
} // namespace ln::core

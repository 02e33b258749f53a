// Commands from the broker are outside input: anything but a well-formed
// command within the model's ratings is refused whole, and says why.
#include "bridge/SetCommand.h"

#include <gtest/gtest.h>

namespace ln::mqtt {
namespace {

const SetLimits kModel{"4305A", 60.0, 5.0};

TEST(SetCommand, AWellFormedCommandCarriesItsValuesAndId) {
    const SetDecoding decoding = DecodeSetCommand(
        R"({"id": "r-17", "voltage": 12.5, "current": 2, "output": true, "pc_control": false})",
        kModel);
    ASSERT_EQ(decoding.error, "");
    const SetCommand& command = decoding.command;
    EXPECT_EQ(command.id, "r-17");
    EXPECT_EQ(command.voltage, 12.5);
    EXPECT_EQ(command.current, 2.0);
    EXPECT_EQ(command.output, true);
    EXPECT_EQ(command.pcControl, false);
}

TEST(SetCommand, WhatIsLeftOutStaysUnset) {
    const SetDecoding decoding = DecodeSetCommand(R"({"output": false})", kModel);
    ASSERT_EQ(decoding.error, "");
    EXPECT_TRUE(decoding.command.id.is_null());
    EXPECT_FALSE(decoding.command.voltage);
    EXPECT_FALSE(decoding.command.current);
    EXPECT_FALSE(decoding.command.pcControl);
    EXPECT_EQ(decoding.command.output, false);
}

TEST(SetCommand, TheRatingsThemselvesAndZeroAreAccepted) {
    for (const char* payload :
         {R"({"voltage": 60, "current": 5})", R"({"voltage": 0})", R"({"current": 0.0, "id": 3})"})
        EXPECT_EQ(DecodeSetCommand(payload, kModel).error, "") << payload;
}

TEST(SetCommand, RefusalsSayWhyAndKeepTheIdWhenThereIsOne) {
    const struct {
        std::string payload;
        const char* error;
        const char* id; // the id echoed, as JSON
    } cases[] = {
        {"", "malformed JSON", "null"},
        {R"({"voltage": 5)", "malformed JSON", "null"},
        {"\"\xff\"", "malformed JSON", "null"},
        {"[1, 2]", "not a JSON object", "null"},
        {"5", "not a JSON object", "null"},
        {"{}", "sets nothing", "null"},
        {R"({"id": 4})", "sets nothing", "4"},
        {R"({"id": [4], "voltage": 1})", "\"id\" must be a string or a number", "null"},
        {R"({"id": "a", "volts": 1})", "unknown key \"volts\"", "\"a\""},
        {R"({"voltage": 1, "Output": true})", "unknown key \"Output\"", "null"},
        {R"({"id": 9, "voltage": "5"})", "\"voltage\" must be a number", "9"},
        {R"({"current": null})", "\"current\" must be a number", "null"},
        {R"({"output": 1})", "\"output\" must be true or false", "null"},
        {R"({"pc_control": "on"})", "\"pc_control\" must be true or false", "null"},
        {R"({"id": 1, "voltage": 60.001})", "voltage 60.001 V is outside 0 .. 60 V of model 4305A",
         "1"},
        {R"({"voltage": -0.5})", "voltage -0.5 V is outside", "null"},
        {R"({"current": 5.5, "voltage": 1})", "current 5.5 A is outside 0 .. 5 A", "null"},
        {R"({"current": 1e400})", "", "null"}, // an overflow is no number at all
        {"{\"voltage\": 1, \"x\": \"" + std::string(kMaxSetPayload, 'a') + "\"}",
         "longer than 4096 bytes", "null"},
    };
    for (const auto& c : cases) {
        const SetDecoding decoding = DecodeSetCommand(c.payload, kModel);
        const std::string shown = c.payload.substr(0, 60);
        EXPECT_NE(decoding.error, "") << shown;
        EXPECT_NE(decoding.error.find(c.error), std::string::npos)
            << shown << " -> " << decoding.error;
        EXPECT_EQ(decoding.command.id.dump(), c.id) << shown;
    }
}

TEST(SetCommand, AModelWithoutRatingsTakesNoValuesButStillSwitches) {
    const SetLimits unknown{"9999X", std::nullopt, std::nullopt};
    EXPECT_NE(DecodeSetCommand(R"({"voltage": 1})", unknown).error.find("not in the model table"),
              std::string::npos);
    EXPECT_NE(DecodeSetCommand(R"({"current": 1})", unknown).error, "");
    EXPECT_EQ(DecodeSetCommand(R"({"output": true, "pc_control": true})", unknown).error, "");
}

} // namespace
} // namespace ln::mqtt

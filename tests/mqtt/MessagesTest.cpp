// The published payloads as a dashboard parses them: field names, types, the
// time stamp's form, and null where the bridge has nothing to say.
#include "bridge/Messages.h"

#include <gtest/gtest.h>

namespace ln::mqtt {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::system_clock;

TEST(Messages, TimeIsUtcWithMilliseconds) {
    const struct {
        long long millis; // since 1970
        const char* text;
    } cases[] = {{0, "1970-01-01T00:00:00.000Z"},
                 {1797240605123, "2026-12-14T09:30:05.123Z"},
                 {951782400007, "2000-02-29T00:00:00.007Z"},
                 {-1, "1969-12-31T23:59:59.999Z"}};
    for (const auto& c : cases)
        EXPECT_EQ(IsoTimeUtc(system_clock::time_point(milliseconds(c.millis))), c.text) << c.millis;
}

TEST(Messages, StatusCarriesEveryReadingUnderItsName) {
    core::SupplyStatus status;
    status.voltage = 4.998;
    status.current = 0.5;
    status.voltagePreset = 5;
    status.currentPreset = 1.25;
    status.voltageLimit = 30;
    status.outputOn = true;
    status.pcControl = true;
    status.overTemperature = false;
    status.regulation = core::Regulation::ConstantVoltage;
    const json message =
        json::parse(StatusMessage(status, system_clock::time_point(milliseconds(1797240605123))));
    const json expected = {{"time", "2026-12-14T09:30:05.123Z"},
                           {"voltage", 4.998},
                           {"current", 0.5},
                           {"voltage_set", 5.0},
                           {"current_set", 1.25},
                           {"voltage_limit", 30.0},
                           {"output", true},
                           {"pc_control", true},
                           {"regulation", "CV"},
                           {"over_temperature", false}};
    EXPECT_EQ(message, expected) << message.dump();
}

TEST(Messages, RegulationNamesAndNullWhenThereIsNone) {
    const struct {
        core::Regulation regulation;
        json name;
    } cases[] = {{core::Regulation::ConstantVoltage, "CV"},
                 {core::Regulation::ConstantCurrent, "CC"},
                 {core::Regulation::Unregulated, "UR"},
                 {core::Regulation::None, nullptr}};
    for (const auto& c : cases) {
        core::SupplyStatus status;
        status.regulation = c.regulation;
        EXPECT_EQ(json::parse(StatusMessage(status, system_clock::now()))["regulation"], c.name);
    }
}

TEST(Messages, InfoHasTheRatingsOrNullForAModelTheTableLacks) {
    EXPECT_EQ(json::parse(InfoMessage("4305A", "10", 3, core::ModelLimits{"4305A", 60, 5})),
              (json{{"model", "4305A"},
                    {"version", "10"},
                    {"port", "COM3"},
                    {"voltage_max", 60.0},
                    {"current_max", 5.0}}));
    const json unknown = json::parse(InfoMessage("9999X", "1", 1, std::nullopt));
    EXPECT_TRUE(unknown["voltage_max"].is_null());
    EXPECT_TRUE(unknown["current_max"].is_null());
}

TEST(Messages, ResultEchoesTheIdAsItCame) {
    EXPECT_EQ(json::parse(ResultMessage(json(7), "")), (json{{"id", 7}, {"ok", true}}));
    EXPECT_EQ(json::parse(ResultMessage(json("a"), "value out of range")),
              (json{{"id", "a"}, {"ok", false}, {"error", "value out of range"}}));
    EXPECT_EQ(json::parse(ResultMessage(json(), "malformed JSON")),
              (json{{"id", nullptr}, {"ok", false}, {"error", "malformed JSON"}}));
}

} // namespace
} // namespace ln::mqtt

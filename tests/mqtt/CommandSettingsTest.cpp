// What a command sends, in which order: a load must never see the output
// switched on before its new set-points, nor set-points change while it is on
// when the command switches it off.
#include "bridge/SupplyChannel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ln::mqtt {
namespace {

std::vector<std::string> Sent(const SetCommand& command) {
    std::vector<std::string> sent;
    for (const core::Setting& setting : SettingsOf(command)) {
        char value[32];
        std::snprintf(value, sizeof value, "%g", setting.value);
        sent.push_back(std::string(KeyOf(setting.kind)) + " " + value);
    }
    return sent;
}

SetCommand Command(std::optional<bool> pcControl, std::optional<bool> output,
                   std::optional<double> voltage, std::optional<double> current) {
    SetCommand command;
    command.pcControl = pcControl;
    command.output = output;
    command.voltage = voltage;
    command.current = current;
    return command;
}

TEST(CommandSettings, GoOutInTheOrderThatIsSafeForTheLoad) {
    const struct {
        SetCommand command;
        std::vector<std::string> sent;
    } cases[] = {
        {Command(true, true, 5, 0.5), {"pc_control 1", "voltage 5", "current 0.5", "output 1"}},
        {Command(false, false, 1, std::nullopt), {"output 0", "voltage 1", "pc_control 0"}},
        {Command(std::nullopt, std::nullopt, std::nullopt, 2), {"current 2"}},
        {Command(true, std::nullopt, std::nullopt, std::nullopt), {"pc_control 1"}},
        {Command(std::nullopt, false, std::nullopt, std::nullopt), {"output 0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sent(c.command), c.sent);
}

} // namespace
} // namespace ln::mqtt

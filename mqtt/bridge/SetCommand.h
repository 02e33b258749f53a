// A command from P/<supply>/set, checked before anything reaches the supply:
// a command that is malformed, names an unknown key, has a value of the wrong
// type or one outside the model's limits is refused as a whole and nothing of
// it is sent.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace ln::mqtt {

// The model's ratings; unknown for a model the table lacks.
struct SetLimits {
    std::string model;
    std::optional<double> voltageMax; // V
    std::optional<double> currentMax; // A
};

struct SetCommand {
    nlohmann::json id; // echoed in the result; null when the command had none
    std::optional<double> voltage;
    std::optional<double> current;
    std::optional<bool> output;
    std::optional<bool> pcControl;
};

struct SetDecoding {
    SetCommand command; // its id is set whenever the payload had a usable one
    std::string error;  // empty: the command may be sent
};

// Commands are a handful of keys; anything much longer is not one.
constexpr std::size_t kMaxSetPayload = 4096;

SetDecoding DecodeSetCommand(std::string_view payload, const SetLimits& limits);

} // namespace ln::mqtt

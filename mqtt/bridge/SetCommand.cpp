#include "bridge/SetCommand.h"

#include <cstdio>

namespace ln::mqtt {
namespace {

using nlohmann::json;

std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Why `value` cannot be a setting of `key` ("" when it can).
std::string RangeProblem(const char* key, double value, const std::optional<double>& max,
                         const char* unit, const std::string& model) {
    if (!max)
        return std::string(key) + " cannot be checked: model \"" + model +
               "\" is not in the model table";
    if (value < 0 || value > *max)
        return std::string(key) + " " + Figure(value) + " " + unit + " is outside 0 .. " +
               Figure(*max) + " " + unit + " of model " + model;
    return {};
}

std::string TakeNumber(const json& value, const char* key, std::optional<double>& into) {
    if (!value.is_number())
        return std::string("\"") + key + "\" must be a number";
    into = value.get<double>();
    return {};
}

std::string TakeBool(const json& value, const char* key, std::optional<bool>& into) {
    if (!value.is_boolean())
        return std::string("\"") + key + "\" must be true or false";
    into = value.get<bool>();
    return {};
}

std::string Decode(std::string_view payload, const SetLimits& limits, SetCommand& command) {
    if (payload.size() > kMaxSetPayload)
        return "the command is longer than " + std::to_string(kMaxSetPayload) + " bytes";
    const json document = json::parse(payload, nullptr, false);
    if (document.is_discarded())
        return "malformed JSON";
    if (!document.is_object())
        return "the command is not a JSON object";
    // The id first, so that every later refusal can be matched to its command.
    if (const auto id = document.find("id"); id != document.end()) {
        if (!id->is_string() && !id->is_number())
            return "\"id\" must be a string or a number";
        command.id = *id;
    }
    for (const auto& [key, value] : document.items()) {
        std::string problem;
        if (key == "id")
            continue;
        if (key == "voltage")
            problem = TakeNumber(value, "voltage", command.voltage);
        else if (key == "current")
            problem = TakeNumber(value, "current", command.current);
        else if (key == "output")
            problem = TakeBool(value, "output", command.output);
        else if (key == "pc_control")
            problem = TakeBool(value, "pc_control", command.pcControl);
        else
            problem = "unknown key \"" + key + "\"";
        if (!problem.empty())
            return problem;
    }
    if (!command.voltage && !command.current && !command.output && !command.pcControl)
        return "the command sets nothing";
    if (command.voltage) {
        const std::string problem =
            RangeProblem("voltage", *command.voltage, limits.voltageMax, "V", limits.model);
        if (!problem.empty())
            return problem;
    }
    if (command.current)
        return RangeProblem("current", *command.current, limits.currentMax, "A", limits.model);
    return {};
}

} // namespace

SetDecoding DecodeSetCommand(std::string_view payload, const SetLimits& limits) {
    SetDecoding decoding;
    decoding.error = Decode(payload, limits, decoding.command);
    return decoding;
}

} // namespace ln::mqtt

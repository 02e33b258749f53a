#include "bridge/Messages.h"

#include <cstdio>
#include <ctime>

namespace ln::mqtt {

// Keys in the order a person reading the messages expects them.
using json = nlohmann::ordered_json;

std::string IsoTimeUtc(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Floor, not truncation: a moment before 1970 keeps its second.
    const auto millis = floor<milliseconds>(when.time_since_epoch());
    const auto seconds = floor<std::chrono::seconds>(millis);
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[80]; // room for any year the format can be asked to print
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>((millis - seconds).count()));
    return text;
}

std::string InfoMessage(const std::string& model, const std::string& version, int port,
                        const std::optional<core::ModelLimits>& limits) {
    json info = {{"model", model}, {"version", version}, {"port", "COM" + std::to_string(port)}};
    info["voltage_max"] = limits ? json(limits->maxVoltage) : json(nullptr);
    info["current_max"] = limits ? json(limits->maxCurrent) : json(nullptr);
    return info.dump();
}

std::string StatusMessage(const core::SupplyStatus& status,
                          std::chrono::system_clock::time_point received) {
    const char* regulation = core::RegulationShortName(status.regulation);
    json message = {{"time", IsoTimeUtc(received)},
                    {"voltage", status.voltage},
                    {"current", status.current},
                    {"voltage_set", status.voltagePreset},
                    {"current_set", status.currentPreset},
                    {"voltage_limit", status.voltageLimit},
                    {"output", status.outputOn},
                    {"pc_control", status.pcControl},
                    // Off, or a code the supply does not define: no regulation to name.
                    {"regulation", *regulation != '\0' ? json(regulation) : json(nullptr)},
                    {"over_temperature", status.overTemperature}};
    return message.dump();
}

std::string ResultMessage(const nlohmann::json& id, const std::string& error) {
    json result = {{"id", json(id)}, {"ok", error.empty()}};
    if (!error.empty())
        result["error"] = error;
    return result.dump();
}

} // namespace ln::mqtt

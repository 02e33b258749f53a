#include "ConfigSource.h"

#include "TextSource.h"
#include "common/NumberText.h"
#include "common/StringRecord.h"

#include <map>
#include <string>

namespace ln::data {

namespace {

long long WholeNumber(const SourceLine& line, const std::string& text, long long low,
                      long long high) {
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size())
        FailAt(line, "'" + text + "' is not a whole number");
    if (value < low || value > high)
        FailAt(line,
               "'" + text + "' is outside " + std::to_string(low) + ".." + std::to_string(high));
    return value;
}

double RealNumber(const SourceLine& line, const std::string& text) {
    try {
        return ln::TextToFloat(text);
    } catch (const ln::InvalidNumberError& error) {
        FailAt(line, error.what());
    }
}

} // namespace

ConfigRecord ParseConfig(std::istream& source) {
    ConfigRecord config;
    using Setter = void (*)(ConfigRecord&, const SourceLine&, const std::string&);
    static const std::map<std::string, Setter> kKeys = {
        {"SupplyAddress",
         [](ConfigRecord& c, const SourceLine& l, const std::string& v) {
             c.SupplyAddress = static_cast<std::uint8_t>(WholeNumber(l, v, 0, 255));
         }},
        {"PortIndex",
         [](ConfigRecord& c, const SourceLine& l, const std::string& v) {
             c.PortIndex = static_cast<std::uint8_t>(WholeNumber(l, v, 0, 255));
         }},
        {"BaudRate",
         [](ConfigRecord& c, const SourceLine& l, const std::string& v) {
             c.BaudRate = static_cast<std::int32_t>(WholeNumber(l, v, 1, INT32_MAX));
         }},
        {"VoltageArrowStep", [](ConfigRecord& c, const SourceLine& l,
                                const std::string& v) { c.VoltageArrowStep = RealNumber(l, v); }},
        {"VoltagePageStep", [](ConfigRecord& c, const SourceLine& l,
                               const std::string& v) { c.VoltagePageStep = RealNumber(l, v); }},
        {"VoltageWheelStep", [](ConfigRecord& c, const SourceLine& l,
                                const std::string& v) { c.VoltageWheelStep = RealNumber(l, v); }},
        {"CurrentArrowStep", [](ConfigRecord& c, const SourceLine& l,
                                const std::string& v) { c.CurrentArrowStep = RealNumber(l, v); }},
        {"CurrentPageStep", [](ConfigRecord& c, const SourceLine& l,
                               const std::string& v) { c.CurrentPageStep = RealNumber(l, v); }},
        {"CurrentWheelStep", [](ConfigRecord& c, const SourceLine& l,
                                const std::string& v) { c.CurrentWheelStep = RealNumber(l, v); }},
        {"ConfigReserved",
         [](ConfigRecord& c, const SourceLine& l, const std::string& v) {
             c.ConfigReserved = static_cast<std::int32_t>(WholeNumber(l, v, INT32_MIN, INT32_MAX));
         }},
        {"ConfigFlag",
         [](ConfigRecord& c, const SourceLine& l, const std::string& v) {
             c.ConfigFlag = static_cast<std::uint8_t>(WholeNumber(l, v, 0, 255));
         }},
        {"ReloadLastParam",
         [](ConfigRecord& c, const SourceLine& l, const std::string& v) {
             c.ReloadLastParam = static_cast<std::uint8_t>(WholeNumber(l, v, 0, 255));
         }},
    };

    std::map<std::string, int> seen;
    for (const auto& line : ReadDataLines(source)) {
        const auto equals = line.text.find('=');
        if (equals == std::string::npos)
            FailAt(line, "expected Key=value");
        const std::string key = Trim(line.text.substr(0, equals));
        const auto setter = kKeys.find(key);
        if (setter == kKeys.end())
            FailAt(line, "unknown key '" + key + "'");
        if (seen.count(key) != 0)
            FailAt(line, "'" + key + "' is given twice");
        seen[key] = line.number;
        setter->second(config, line, Trim(line.text.substr(equals + 1)));
    }
    for (const auto& key : kKeys)
        if (seen.count(key.first) == 0)
            throw SourceError("key '" + key.first + "' is missing");
    return config;
}

void WriteConfig(std::ostream& out, const ConfigRecord& config) {
    ln::WriteU8(out, config.SupplyAddress);
    ln::WriteU8(out, config.PortIndex);
    ln::WriteI32(out, config.BaudRate);
    for (double step : {config.VoltageArrowStep, config.VoltagePageStep, config.VoltageWheelStep,
                        config.CurrentArrowStep, config.CurrentPageStep, config.CurrentWheelStep})
        ln::WriteDouble(out, step);
    ln::WriteI32(out, config.ConfigReserved);
    ln::WriteU8(out, config.ConfigFlag);
    ln::WriteU8(out, config.ReloadLastParam);
}

} // namespace ln::data

#include "process/OptionReader.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ln::scpi {
namespace {

std::string Short(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string OptionName(const std::string& argument) {
    if (argument.rfind("--", 0) != 0)
        return argument;
    return argument.substr(0, argument.find('='));
}

OptionReader::OptionReader(int argc, char** argv, int first) {
    for (int i = first; i < argc; ++i)
        args_.emplace_back(argv[i]);
}

std::string OptionReader::Next() {
    std::string argument = args_.at(next_++);
    hasInlineValue_ = false;
    const auto equals = argument.find('=');
    if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
        inlineValue_ = argument.substr(equals + 1);
        hasInlineValue_ = true;
        argument.resize(equals);
    }
    return argument;
}

std::string OptionReader::Value(const std::string& option) {
    if (hasInlineValue_) {
        hasInlineValue_ = false;
        return inlineValue_;
    }
    if (Done())
        throw UsageError(option + " needs a value");
    return args_[next_++];
}

double OptionReader::Number(const std::string& option, double low, double high) {
    const std::string text = Value(option);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        throw UsageError(option + ": \"" + text + "\" is not a number");
    if (value < low || value > high)
        throw UsageError(option + ": " + text + " is outside " + Short(low) + " .. " + Short(high));
    return value;
}

int OptionReader::Integer(const std::string& option, int low, int high) {
    const std::string text = Value(option);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw UsageError(option + ": \"" + text + "\" is not a whole number");
    if (value < low || value > high)
        throw UsageError(option + ": " + text + " is outside " + std::to_string(low) + " .. " +
                         std::to_string(high));
    return value;
}

} // namespace ln::scpi

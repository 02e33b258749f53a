#include "common/NumericField.h"

#include "common/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace ln {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutUnit(const std::string& text, const std::string& unit) {
    if (unit.empty())
        return text;
    const std::string lowerUnit = Lower(unit);
    std::string lower = Lower(text);
    std::string out = text;
    for (std::size_t at = lower.find(lowerUnit); at != std::string::npos;
         at = lower.find(lowerUnit, at)) {
        out.erase(at, unit.size());
        lower.erase(at, unit.size());
    }
    return out;
}

} // namespace

NumericFieldValue::NumericFieldValue(std::string unit, int decimals)
    : unit_(std::move(unit)), decimals_(decimals) {}

void NumericFieldValue::SetDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, 15);
}

void NumericFieldValue::SetRange(double minimum, double maximum) {
    limited_ = true;
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    SetValue(value_);
}

void NumericFieldValue::ClearRange() {
    limited_ = false;
}

void NumericFieldValue::SetValue(double value) {
    if (limited_)
        value = std::isnan(value) ? minimum_ : std::clamp(value, minimum_, maximum_);
    value_ = value;
}

std::string NumericFieldValue::Text() const {
    return FixedText(value_, decimals_) + unit_;
}

void NumericFieldValue::SetText(const std::string& text) {
    try {
        SetValue(TextToFloat(WithoutUnit(text, unit_)));
    } catch (const InvalidNumberError&) {
        throw InvalidNumberError(text);
    }
}

std::string FixedText(double value, int decimals) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

int TextToInt(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    if (first != last && *first == '+')
        ++first;
    int value = 0;
    const auto result = std::from_chars(first, last, value);
    if (first == last || result.ec != std::errc() || result.ptr != last)
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return value;
}

} // namespace ln

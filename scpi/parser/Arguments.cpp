#include "Arguments.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace ln::scpi {
namespace {

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Length of the decimal number at the start of text (SCPI's decimal numeric
// form: sign, mantissa with at least one digit, optional exponent), 0 if none.
std::size_t NumberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        std::size_t exponentDigits = 0;
        while (j < text.size() && IsDigit(text[j])) {
            ++j;
            ++exponentDigits;
        }
        // "5E" is not a number with an exponent: leave the E to the suffix, where
        // it will be refused.
        if (exponentDigits > 0)
            i = j;
    }
    return i;
}

struct PlainNumber {
    double value = 0;
    std::string suffix; // upper case, possibly empty
};

std::variant<PlainNumber, ScpiError> ParseNumber(std::string_view token) {
    const std::size_t length = NumberLength(token);
    if (length == 0)
        return ScpiError{kDataTypeError, std::string(token)};
    PlainNumber number;
    // from_chars takes no leading '+'.
    std::string_view digits = token.substr(0, length);
    if (digits.front() == '+')
        digits.remove_prefix(1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                           number.value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent is as good as zero: settings are rounded to the
        // supply's resolution anyway, and 1e-400 must fare as 1e-5 does.
        const std::string text(digits);
        const double nearest = std::strtod(text.c_str(), nullptr);
        if (std::isinf(nearest))
            return ScpiError{kDataOutOfRange, std::string(token)};
        number.value = nearest;
    } else if (ec != std::errc() || end != digits.data() + digits.size()) {
        return ScpiError{kDataTypeError, std::string(token)};
    }
    std::size_t i = length;
    while (i < token.size() && IsSpace(token[i]))
        ++i;
    const std::string_view suffix = token.substr(i);
    for (char c : suffix) {
        if (!IsAlpha(c))
            return ScpiError{kDataTypeError, std::string(token)};
    }
    number.suffix = Upper(suffix);
    return number;
}

} // namespace

std::variant<NumericArgument, ScpiError> ParseNumericArgument(std::string_view token, Unit unit) {
    const std::string word = Upper(token);
    if (word == "MIN" || word == "MINIMUM")
        return NumericArgument{NumericArgument::Kind::Minimum, 0};
    if (word == "MAX" || word == "MAXIMUM")
        return NumericArgument{NumericArgument::Kind::Maximum, 0};
    if (word == "DEF" || word == "DEFAULT")
        return NumericArgument{NumericArgument::Kind::Default, 0};

    auto parsed = ParseNumber(token);
    if (auto* error = std::get_if<ScpiError>(&parsed))
        return *error;
    const PlainNumber& number = std::get<PlainNumber>(parsed);
    const char* base = unit == Unit::Volt ? "V" : "A";
    const char* milli = unit == Unit::Volt ? "MV" : "MA";
    double scale = 1.0;
    if (number.suffix.empty() || number.suffix == base)
        scale = 1.0;
    else if (number.suffix == milli)
        scale = 1e-3;
    else
        return ScpiError{kInvalidSuffix, std::string(token)};
    return NumericArgument{NumericArgument::Kind::Value, number.value * scale};
}

std::variant<bool, ScpiError> ParseBooleanArgument(std::string_view token) {
    // A SCPI boolean is ON, OFF, 1 or 0; 0.5 or -1 are not a state, so they
    // are refused rather than guessed at.
    const std::string word = Upper(token);
    if (word == "ON")
        return true;
    if (word == "OFF")
        return false;
    auto parsed = ParseNumber(token);
    if (std::holds_alternative<ScpiError>(parsed))
        return ScpiError{kIllegalParameterValue, std::string(token)};
    const PlainNumber& number = std::get<PlainNumber>(parsed);
    if (!number.suffix.empty())
        return ScpiError{kInvalidSuffix, std::string(token)};
    if (number.value == 1.0)
        return true;
    if (number.value == 0.0)
        return false;
    return ScpiError{kIllegalParameterValue, std::string(token)};
}

} // namespace ln::scpi

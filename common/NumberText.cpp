#include "NumberText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ln {

InvalidNumberError::InvalidNumberError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid floating point value") {}

namespace {

// to_chars writes "1e-05"; the program's texts use the compact "1E-5" form.
std::string TidyExponent(std::string text) {
    const auto e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-')
            sign = "-";
        exponent.erase(0, 1);
    }
    const auto firstDigit = exponent.find_first_not_of('0');
    exponent = firstDigit == std::string::npos ? "0" : exponent.substr(firstDigit);
    return mantissa + "E" + sign + exponent;
}

// The place value of a decimal text's last written digit, as a power of ten:
// "1.79769313486232E308" -> 294. Trailing zeros count as written.
long double LastDigitPlace(const std::string& body) {
    long fractionDigits = 0;
    const auto e = body.find_first_of("eE");
    const auto point = body.find('.');
    if (point != std::string::npos)
        fractionDigits = static_cast<long>((e == std::string::npos ? body.size() : e) - point - 1);
    long exponent = 0;
    if (e != std::string::npos) {
        // Saturates: an exponent this large is out of range whatever it says.
        exponent = std::strtol(body.c_str() + e + 1, nullptr, 10);
    }
    return std::pow(10.0L, static_cast<long double>(exponent) - fractionDigits);
}

// The writer rounds the largest double up to "1.79769313486232E308", which is
// beyond it; a text that is the largest double rounded to the digits it shows
// stands for that double, so that every written value reads back.
bool RoundsToLargestDouble(const std::string& body) {
    long double value = 0;
    const auto result =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != body.data() + body.size())
        return false;
    constexpr long double largest = std::numeric_limits<double>::max();
    return value > largest && value - largest <= LastDigitPlace(body) / 2;
}

} // namespace

std::string FloatToText(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0"; // also for -0
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return TidyExponent(std::string(buffer, result.ptr));
}

double TextToFloat(const std::string& text) {
    const auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    std::string body = text.substr(begin, end - begin);
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.erase(0, 1);
    }
    // from_chars takes no sign and no hexadecimal or "inf"/"nan" spellings
    // unless asked; only plain decimal and exponent forms are numbers here.
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.'))
        throw InvalidNumberError(text);
    double value = 0;
    const auto result =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range && RoundsToLargestDouble(body))
        value = std::numeric_limits<double>::max();
    else if (result.ec != std::errc() || result.ptr != body.data() + body.size())
        throw InvalidNumberError(text);
    return negative ? -value : value;
}

} // namespace ln

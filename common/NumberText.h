// Numbers shown in edit boxes and grid cells: locale-independent text with "."
// as the decimal point, the same whatever the user's locale says.
#pragma once

#include <stdexcept>
#include <string>

namespace ln {

// Thrown when a text does not hold a number; what() is the user-facing message
// "'<text>' is not a valid floating point value".
class InvalidNumberError : public std::runtime_error {
public:
    explicit InvalidNumberError(const std::string& text);
};

// Shortest general form with at most 15 significant digits ("12.5", "0.001", "1E-5").
std::string FloatToText(double value);

// Parses a decimal number; surrounding blanks are allowed, nothing else is.
double TextToFloat(const std::string& text);

} // namespace ln

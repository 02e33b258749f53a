// Reading one parameter of a command: a number with its unit suffix or one of
// the keywords MIN, MAX, DEF, or a boolean.
#pragma once

#include "ScpiErrors.h"

#include <string_view>
#include <variant>

namespace ln::scpi {

enum class Unit { Volt, Ampere };

struct NumericArgument {
    enum class Kind { Value, Minimum, Maximum, Default };
    Kind kind = Kind::Value;
    double value = 0; // in volts or amperes; only for Kind::Value
};

// "5", "+1.5E-1", "250 mV", "250MV", "MAX", "minimum": a number, optionally
// followed by the unit or its milli form; or a keyword. A value too large for
// a double is out of range (-222); anything else that is not a number is a
// data type error (-104), and a suffix of another unit an invalid suffix (-131).
std::variant<NumericArgument, ScpiError> ParseNumericArgument(std::string_view token, Unit unit);

// ON, OFF, or a plain number rounded to a whole one (non-zero means ON).
std::variant<bool, ScpiError> ParseBooleanArgument(std::string_view token);

} // namespace ln::scpi

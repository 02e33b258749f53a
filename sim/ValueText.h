// Strict number parsing for command-line options and console commands: the whole
// text must be the number, so "5x" or "" are errors instead of silent zeros.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ln::sim {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal, or hexadecimal with 0x; within [low, high]. `what` names the value in errors.
std::uint64_t ParseUnsigned(const std::string& text, std::uint64_t low, std::uint64_t high,
                            const std::string& what);
// A finite decimal number within [low, high].
double ParseReal(const std::string& text, double low, double high, const std::string& what);
// Ohms, or "open"/"inf" for no load.
double ParseLoad(const std::string& text);

} // namespace ln::sim

#include "sim/ValueText.h"

#include "sim/ElectricalModel.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ln::sim {

std::uint64_t ParseUnsigned(const std::string& text, std::uint64_t low, std::uint64_t high,
                            const std::string& what) {
    const auto fail = [&] {
        return UsageError(what + " must be a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not '" + text + "'");
    };
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        throw fail();
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < low || value > high)
        throw fail();
    return value;
}

double ParseReal(const std::string& text, double low, double high, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    const double value = text.empty() ? std::nan("") : std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(value) || value < low ||
        value > high)
        throw UsageError(what + " must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    return value;
}

double ParseLoad(const std::string& text) {
    if (text == "open" || text == "inf")
        return ElectricalModel::kOpenCircuit;
    return ParseReal(text, 0, 1e12, "the load in ohms");
}

} // namespace ln::sim

#include "sim/ValueText.h"

#include "sim/ElectricalModel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ln::sim {

namespace {

// Bounds as a user types them: "3600000", not "3600000.000000" or "3.6e+06".
std::string BoundText(double value) {
    char text[64];
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string RangeText(const std::string& low, const std::string& high, bool unbounded) {
    return unbounded ? low + " or more" : "from " + low + " to " + high;
}

} // namespace

std::uint64_t ParseUnsigned(const std::string& text, std::uint64_t low, std::uint64_t high,
                            const std::string& what) {
    const auto fail = [&] {
        return UsageError(what + " must be a whole number " +
                          RangeText(std::to_string(low), std::to_string(high),
                                    high == std::numeric_limits<std::uint64_t>::max()) +
                          ", not '" + text + "'");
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
        throw UsageError(what + " must be a number " +
                         RangeText(BoundText(low), BoundText(high), false) + ", not '" + text +
                         "'");
    return value;
}

double ParseLoad(const std::string& text) {
    if (text == "open" || text == "inf")
        return ElectricalModel::kOpenCircuit;
    constexpr double kMostOhms = 1e12;
    try {
        return ParseReal(text, 0, kMostOhms, "the load in ohms");
    } catch (const UsageError&) {
        throw UsageError("the load in ohms must be a number " +
                         RangeText(BoundText(0), BoundText(kMostOhms), false) +
                         " or \"open\", not '" + text + "'");
    }
}

} // namespace ln::sim

// Which line speeds the serial layer takes, for the link that applies them and
// for the settings that must not keep one it would refuse.
#pragma once

#include <cstdint>
#include <string>

namespace ln {

// Any positive rate: the standard ones by their terminal codes, others as a
// custom divisor (whether the device can run it shows only when the port opens).
constexpr bool LineSpeedAccepted(std::int64_t baud) {
    return baud > 0;
}

// The message a refused rate is reported with.
std::string RefusedLineSpeedText(std::int64_t baud);

// The line-speed text of a settings field read as a rate the serial layer takes;
// throws std::invalid_argument with the user's message for text that is not a
// whole number or a rate that would be refused.
std::int32_t LineSpeedFromText(const std::string& text);

} // namespace ln

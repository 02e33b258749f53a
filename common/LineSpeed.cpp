#include "common/LineSpeed.h"

#include "common/NumericField.h"

#include <stdexcept>

namespace ln {

std::string RefusedLineSpeedText(std::int64_t baud) {
    return "Invalid baud rate " + std::to_string(baud);
}

std::int32_t LineSpeedFromText(const std::string& text) {
    const int baud = TextToInt(text);
    if (!LineSpeedAccepted(baud))
        throw std::invalid_argument(RefusedLineSpeedText(baud));
    return baud;
}

} // namespace ln

#include "panel/ClockText.h"

#include <cstdio>

namespace ln {

std::tm SystemClock::LocalNow() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string FormatClockText(const std::tm& local) {
    char weekday[64] = {};
    if (std::strftime(weekday, sizeof weekday, "%A", &local) == 0)
        weekday[0] = '\0';
    char rest[64] = {};
    std::snprintf(rest, sizeof rest, ", %02d %02d, %04d  %02d:%02d:%02d", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return std::string("   ") + weekday + rest;
}

} // namespace ln

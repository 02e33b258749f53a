// Wall-clock times in files people and tools read back: ISO 8601 local time
// with milliseconds and the UTC offset, e.g. 2026-12-13T17:06:32.123+01:00.
#pragma once

#include <chrono>
#include <string>

namespace ln {

std::string IsoTime(std::chrono::system_clock::time_point when);

} // namespace ln

#include "panel/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ln {

void TraceStartup(const char* event) {
    static const bool enabled = std::getenv("LN4300_STARTUP_TRACE") != nullptr;
    if (!enabled)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "LN4300-startup %s %.1f\n", event,
                 double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6);
    std::fflush(stderr);
}

} // namespace ln

// What the control takes from its surroundings: a clock for its timers, the
// mapping of port numbers to devices and the source of line-error counters.
// Every member left empty means the real thing, so a default-constructed
// environment is what a host program uses; tests replace single pieces.
#pragma once

#include "LineErrors.h"
#include "LinkClock.h"

#include <functional>
#include <memory>
#include <string>

namespace supplylink {

struct LinkEnvironment {
    // Null: the monotonic system clock.
    std::shared_ptr<const LinkClock> clock;
    // Port number -> device path, "" when the port does not exist. Null: the
    // SUPPLYLINK_COM<n> variables, then the serial devices present in /dev.
    std::function<std::string(int port)> resolvePort;
    // Null: the driver's counters (ReadDriverCounters).
    std::function<bool(int fd, LineCounters& counters)> readLineCounters;
};

} // namespace supplylink

// When to try the broker again: after a short pause that doubles with every
// failed try up to a ceiling, so that a lab's benches do not all hammer a
// broker that is coming back up. A connection that was accepted starts the
// count again.
#pragma once

#include <chrono>

namespace ln::mqtt {

class ReconnectBackoff {
public:
    using Delay = std::chrono::milliseconds;

    ReconnectBackoff(Delay first = Delay(1000), Delay ceiling = Delay(30000))
        : first_(first), ceiling_(ceiling) {}

    // The pause before the next try, counting this failure.
    Delay NextDelay();
    // The broker accepted us.
    void Reset() { failures_ = 0; }

private:
    Delay first_;
    Delay ceiling_;
    int failures_ = 0;
};

} // namespace ln::mqtt

#include "bridge/ReconnectBackoff.h"

#include <algorithm>

namespace ln::mqtt {

ReconnectBackoff::Delay ReconnectBackoff::NextDelay() {
    Delay delay = first_;
    // Doubling stops at the ceiling, long before the count could overflow.
    for (int i = 0; i < failures_ && delay < ceiling_; ++i)
        delay *= 2;
    ++failures_;
    return std::min(delay, ceiling_);
}

} // namespace ln::mqtt

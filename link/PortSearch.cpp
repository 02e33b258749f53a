#include "PortSearch.h"

namespace supplylink {

PortSearch::Step PortSearch::NextTick() {
    if (tick_ <= kLastTick)
        ++tick_; // stays past the last tick: every further tick gives up again
    if (tick_ > kLastTick)
        return {Action::GiveUp, 0};
    const int port = (tick_ - 1) / kTicksPerPort + 1;
    switch ((tick_ - 1) % kTicksPerPort) {
    case 0:
        return {Action::OpenPort, port};
    case kTicksPerPort - 1:
        return {Action::ClosePort, port};
    default:
        return {Action::AskModel, port};
    }
}

void PortSearch::SkipRestOfPort() {
    tick_ = static_cast<std::uint8_t>(tick_ + kTicksPerPort - 1);
}

} // namespace supplylink

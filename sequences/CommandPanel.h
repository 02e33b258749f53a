// What the hot keys and the test sequences need of the front panel to command
// the supply: the PC-control guard and a command batch. The panel's model is
// the one implementation; tests put a fake here.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <cstdint>
#include <functional>

namespace ln {

class ICommandPanel {
public:
    virtual ~ICommandPanel() = default;
    // True under PC control; otherwise the user is told and false comes back.
    virtual bool PcControlGuard() = 0;
    // Starts a batch of steps; prepare fills steps 0 to steps-1 through the
    // link. The poll ticks send them. Link failures are shown, not thrown.
    virtual void SendBatch(std::int32_t steps,
                           const std::function<void(ISupplyLinkHost&)>& prepare) = 0;
};

} // namespace ln

// Telling a port another program holds from one that is absent: the link keeps
// what it found on each port it tried, with the kind the library decides from
// its try of the port, the same kind the desktop program explains to its user.
#pragma once

#include "SupplyLinkProj/supplylink.h"
#include "core/SupplyLinkClient.h"

namespace ln::scpi {

// Whether the port the link tried last is held by another program.
inline bool LastPortBusy(ISupplyLinkHost& link) {
    const std::vector<ISupplyLinkHost::PortFinding> findings = link.GetPortFindings();
    return !findings.empty() && findings.back().kind == SUPPLYLINK_ERROR_PORT_BUSY;
}

} // namespace ln::scpi

// What the program adds to "No device was found!": each port the search tried
// and why it gave nothing, in words a user can act on.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ln {

// Whether a link message of this kind (SUPPLYLINK_ERROR_*) is the search's
// "No device was found!".
bool IsNoSupplyFound(std::int32_t kind);

// One line per port in the order tried ("COM2 (/dev/ttyUSB0): busy: ..."); ports
// next to each other that do not exist share a line ("COM4 to COM10: not
// present"). "" when nothing was tried.
std::string PortFindingsText(const std::vector<ISupplyLinkHost::PortFinding>& findings);

} // namespace ln

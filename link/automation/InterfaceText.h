// Texts that describe the interface to other programs: GUIDs in registry form
// and the JSON description built from the method and event tables.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <string>

namespace supplylink::automation {

// "{CD0D3960-6EDB-4A36-ACBB-2F8CB7898B28}"
std::string GuidText(const SupplyLinkGUID& guid);

std::string BuildInterfaceDescription();

} // namespace supplylink::automation

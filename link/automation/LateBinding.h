// GetIDsOfNames and Invoke: calling ISupplyLinkX's methods by name and DISPID.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <cstdint>

namespace supplylink::automation {

HRESULT GetIDsOfNamesSlot(ISupplyLinkX* self, const char* name, std::int32_t* dispid);
HRESULT InvokeSlot(ISupplyLinkX* self, std::int32_t dispid, SupplyLinkArg* args, std::uint32_t argc,
                   SupplyLinkArg* result);

} // namespace supplylink::automation

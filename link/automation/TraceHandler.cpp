// The trace's C entry point; the trace itself lives in the link core.
#include "SupplyLinkProj/supplylink.h"
#include "Trace.h"

extern "C" HRESULT SupplyLink_SetTraceHandler(SupplyLinkTraceHandler handler, void* context) {
    supplylink::trace::SetHandler(handler, context);
    return S_OK;
}

// Version query of the link library, so a client can check what it loaded.
#include "LibraryExport.h"

#include "SupplyLinkProj/supplylink.h"

extern "C" SUPPLYLINK_EXPORT const char* SupplyLink_Version() {
    return SUPPLYLINK_FILE_VERSION;
}

// Version query of the link library, so a client can check what it loaded.
#include "LibraryExport.h"

extern "C" SUPPLYLINK_EXPORT const char* SupplyLink_Version() {
    return "1.5.1.1";
}

#include "panel/HostLink.h"

#include "linkhost/SupplyLinkProj_TLB.h"

namespace ln {

std::unique_ptr<ISupplyLinkHost> CreateHostLink(LinkMessageHandler showMessage) {
    return std::make_unique<linkhost::TSupplyLinkX>(std::move(showMessage));
}

void RegisterLinkLibrary() {
    linkhost::TSupplyLinkX::RegisterLibrary();
}

} // namespace ln

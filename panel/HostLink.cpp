#include "panel/HostLink.h"

#include "common/SupplyLinkProj_TLB.h"

namespace ln {

std::unique_ptr<ISupplyLinkHost> CreateHostLink(LinkMessageHandler showMessage) {
    return std::make_unique<TSupplyLinkX>(std::move(showMessage));
}

void RegisterLinkLibrary() {
    TSupplyLinkX::RegisterLibrary();
}

} // namespace ln

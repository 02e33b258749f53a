// How the program gets its supply link. The link delivers its events on this
// thread through the Qt event loop by itself.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ln {

// Shows one of the link's own messages ("No device was found!") with its kind
// (SUPPLYLINK_ERROR_*).
using LinkMessageHandler = std::function<void(const std::string& text, std::int32_t kind)>;
using HostLinkFactory =
    std::function<std::unique_ptr<ISupplyLinkHost>(LinkMessageHandler showMessage)>;

// Loads the link library and creates its control. Throws SupplyLinkError with
// the text for the user when that is impossible.
std::unique_ptr<ISupplyLinkHost> CreateHostLink(LinkMessageHandler showMessage);

// The library's registration entry point, run once at start; its outcome is
// not examined, a failure shows later when the control cannot be created.
void RegisterLinkLibrary();

} // namespace ln

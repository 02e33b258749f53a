#include "AbiTestSupport.h"

#include <algorithm>
#include <poll.h>

namespace automationtest {

bool PumpUntil(ISupplyLinkX* control, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{SupplyLinkX_EventFd(control), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::min<long>(left.count(), 50))) > 0)
            SupplyLinkX_Dispatch(control);
    }
    return true;
}

std::string TakeText(BSTR text) {
    std::string bytes;
    for (std::uint32_t i = 0; i < SupplyLink_StringLen(text); ++i)
        bytes.push_back(static_cast<char>(text[i]));
    SupplyLink_FreeString(text);
    return bytes;
}

std::string TakeErrorText() {
    BSTR text = nullptr;
    SupplyLink_GetErrorInfo(&text);
    return TakeText(text);
}

} // namespace automationtest

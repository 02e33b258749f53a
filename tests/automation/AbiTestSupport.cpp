#include "AbiTestSupport.h"

#include "EventPump.h"

namespace ln::test {

bool PumpUntil(ISupplyLinkX* control, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    return ln::test::DispatchUntil([control] { return SupplyLinkX_EventFd(control); },
                                   [control] { SupplyLinkX_Dispatch(control); }, done,
                                   std::chrono::steady_clock::now() + timeout);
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

} // namespace ln::test

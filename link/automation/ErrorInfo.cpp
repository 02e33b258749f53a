#include "ErrorInfo.h"

#include "TextStrings.h"

#include <exception>
#include <new>
#include <optional>

namespace supplylink::automation {

namespace {
thread_local std::optional<std::string> tLastFailure;
}

HRESULT Fail(HRESULT code, const std::string& text) {
    try {
        tLastFailure = text;
    } catch (...) {
        // Without memory for the text the code alone still tells the failure.
        tLastFailure.reset();
    }
    return code;
}

HRESULT FailFromCurrentException(HRESULT failure) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return Fail(E_OUTOFMEMORY, "Out of memory");
    } catch (const std::exception& e) {
        return Fail(failure, e.what());
    } catch (...) {
        return Fail(failure, "Unknown error");
    }
}

} // namespace supplylink::automation

extern "C" HRESULT SupplyLink_GetErrorInfo(BSTR* description) {
    using namespace supplylink::automation;
    if (!description)
        return E_POINTER;
    *description = nullptr;
    if (!tLastFailure)
        return S_FALSE;
    try {
        *description = WidenBytes(*tLastFailure);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    tLastFailure.reset();
    return S_OK;
}

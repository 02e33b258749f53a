#include "ErrorInfo.h"

#include "TextStrings.h"

#include <exception>
#include <new>
#include <optional>

namespace supplylink::automation {

namespace {
thread_local std::optional<std::string> tLastFailure;
thread_local ErrorKind tLastKind = ErrorKind::None;
thread_local int tLastErrno = 0;
} // namespace

HRESULT HresultOf(ErrorKind kind, HRESULT fallback) {
    switch (kind) {
    case ErrorKind::PortNotFound:
        return SUPPLYLINK_E_PORT_NOT_FOUND;
    case ErrorKind::PortIsDirectory:
        return SUPPLYLINK_E_PORT_IS_DIRECTORY;
    case ErrorKind::PortBusy:
        return SUPPLYLINK_E_PORT_BUSY;
    case ErrorKind::PortAccessDenied:
        return SUPPLYLINK_E_PORT_ACCESS_DENIED;
    case ErrorKind::PortNotSerial:
        return SUPPLYLINK_E_PORT_NOT_SERIAL;
    case ErrorKind::PortOpenFailed:
        return SUPPLYLINK_E_PORT_OPEN_FAILED;
    case ErrorKind::PortSettings:
        return SUPPLYLINK_E_PORT_SETTINGS;
    case ErrorKind::PortNotOpen:
        return SUPPLYLINK_E_PORT_NOT_OPEN;
    case ErrorKind::WriteQueueFull:
        return SUPPLYLINK_E_WRITE_QUEUE_FULL;
    case ErrorKind::WriteFailed:
        return SUPPLYLINK_E_WRITE_FAILED;
    case ErrorKind::NoResources:
        return SUPPLYLINK_E_NO_RESOURCES;
    case ErrorKind::Range:
        return SUPPLYLINK_E_RANGE;
    case ErrorKind::None:
    case ErrorKind::Failed:
    case ErrorKind::NoDevice:
        break;
    }
    return fallback;
}

HRESULT Fail(HRESULT code, const std::string& text, ErrorKind kind, int error) {
    tLastKind = kind;
    tLastErrno = error;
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
    } catch (const KindedError& e) {
        return Fail(HresultOf(e.Kind(), failure), e.what(), e.Kind(), e.Errno());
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

extern "C" HRESULT SupplyLink_GetErrorKind(int32_t* kind, int32_t* system_errno) {
    using namespace supplylink::automation;
    if (kind)
        *kind = static_cast<int32_t>(tLastKind);
    if (system_errno)
        *system_errno = tLastErrno;
    return S_OK;
}

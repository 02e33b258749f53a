// The calling thread's error information: the text of its last failure, kept
// until the client fetches it, as automation error information is.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <string>

namespace supplylink::automation {

// Records text as the thread's last failure and returns code, so a failing path
// reads "return Fail(E_POINTER, "...")".
HRESULT Fail(HRESULT code, const std::string& text);

// Runs body and turns what it throws into a failing HRESULT with error
// information: out of memory as E_OUTOFMEMORY, anything else as failure.
template <typename Body> HRESULT Guarded(HRESULT failure, Body&& body) noexcept;

HRESULT FailFromCurrentException(HRESULT failure) noexcept;

template <typename Body> HRESULT Guarded(HRESULT failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return FailFromCurrentException(failure);
    }
}

} // namespace supplylink::automation

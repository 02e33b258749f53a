// The calling thread's error information: the text of its last failure, kept
// until the client fetches it, as automation error information is.
#pragma once

#include "LinkFailure.h"
#include "SupplyLinkProj/supplylink.h"

#include <string>

namespace supplylink::automation {

// Records text, kind and errno as the thread's last failure and returns code, so
// a failing path reads "return Fail(E_POINTER, "...")".
HRESULT Fail(HRESULT code, const std::string& text, ErrorKind kind = ErrorKind::Failed,
             int error = 0);

// The code a failure of this kind returns: the kind's own SUPPLYLINK_E_*, or
// fallback for kinds without one (a plain failure keeps its method's code).
HRESULT HresultOf(ErrorKind kind, HRESULT fallback);

// Runs body and turns what it throws into a failing HRESULT with error
// information: out of memory as E_OUTOFMEMORY, a link failure by its kind,
// anything else as failure.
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

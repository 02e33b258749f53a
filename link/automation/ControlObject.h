// The object a client holds: a vtable pointer followed by a reference count and
// the link control with the client's event sink. Clients see only the
// ISupplyLinkX* that is the address of this struct.
#pragma once

#include "SupplyLinkImpl.h"
#include "SupplyLinkProj/supplylink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <type_traits>
#include <typeinfo>

namespace supplylink::automation {

struct ControlState {
    TSupplyLinkX core;
    SupplyLinkEventSink sink = nullptr;
    void* sinkContext = nullptr;
    // While SupplyLinkX_DispatchEvent runs: events are kept here for it
    // instead of going to the sink.
    std::deque<SupplyLinkEvent>* handOver = nullptr;
    std::deque<SupplyLinkEvent> handedOver; // kept for the next call
    SupplyLinkMessageHook messageHook = nullptr;
    void* messageContext = nullptr;
};

struct ControlObject {
    const ISupplyLinkXVtbl* vtbl;
    std::atomic<std::uint32_t> references;
    ControlState* state;

    static ControlObject* From(ISupplyLinkX* self) {
        return reinterpret_cast<ControlObject*>(self);
    }
    ISupplyLinkX* Interface() { return reinterpret_cast<ISupplyLinkX*>(this); }
};
// The vtable pointer must be the object's first word, which only a standard
// layout guarantees.
static_assert(std::is_standard_layout_v<ControlObject>);

inline TSupplyLinkX& Core(ISupplyLinkX* self) {
    return ControlObject::From(self)->state->core;
}

// A C++ client sees the object as the abstract class ISupplyLinkX, and a C++
// vtable is preceded by two words: the offset to the top of the object and its
// type information. Giving the slot table that prefix makes the object a
// genuine ISupplyLinkX for such clients (and for their run-time type checks).
template <typename Interface, typename Slots> struct CxxVtable {
    std::ptrdiff_t offsetToTop;
    const std::type_info* type;
    Slots slots;
};

// Creates an object holding one reference.
ControlObject* CreateControlObject();

// Objects alive, for DllCanUnloadNow.
std::uint32_t LiveObjectCount();

// The vtable of every object, filled from the method table.
const ISupplyLinkXVtbl& ControlVtable();

// Raises one event to the connected sink, if any.
void RaiseEvent(ControlObject* object, std::int32_t dispid, std::uint16_t* key);

} // namespace supplylink::automation

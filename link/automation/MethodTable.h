// The one description of ISupplyLinkX's methods: name, DISPID, vtable slot and
// parameters. The vtable, GetIDsOfNames, Invoke and the published interface
// description are all made from it.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace supplylink::automation {

enum class ParamKind : std::uint8_t { Int, Double, OutInt, OutDouble, OutText };

constexpr bool IsOut(ParamKind kind) {
    return kind >= ParamKind::OutInt;
}

constexpr std::size_t kMaxParams = 11;

// One argument on its way to a slot, already converted to the slot's type.
union SlotArg {
    std::int32_t i4;
    double r8;
    std::int32_t* pi4;
    double* pr8;
    BSTR* pbstr;
};

struct MethodEntry {
    const char* name;
    std::int32_t dispid;
    std::uint32_t slot;
    std::uint32_t paramCount;
    ParamKind params[kMaxParams];
    std::string_view paramNames[kMaxParams];
    // Calls the slot function with the arguments in order.
    HRESULT (*call)(ISupplyLinkX* self, const SlotArg* args);
    // Puts the slot function into its place in a vtable.
    void (*install)(ISupplyLinkXVtbl& vtbl);
    // What the method does, for the user of a client that binds at run time
    // (the Python client's docstrings).
    const char* help;

    // A method with a single out parameter hands it back as its result.
    bool HasResult() const { return paramCount == 1 && IsOut(params[0]); }
    // Arguments a late-bound caller passes.
    std::uint32_t InArgumentCount() const { return HasResult() ? 0 : paramCount; }
};

struct EventEntry {
    const char* name;
    std::int32_t dispid;
    const char* paramName; // OnKeyPress's Key, otherwise null
};

const MethodEntry* MethodsBegin();
const MethodEntry* MethodsEnd();
const MethodEntry* FindMethodByDispid(std::int32_t dispid);
// Compared without regard to ASCII case.
const MethodEntry* FindMethodByName(const char* name);

const EventEntry* EventsBegin();
const EventEntry* EventsEnd();

constexpr std::uint32_t kFirstMethodSlot = 7;

} // namespace supplylink::automation

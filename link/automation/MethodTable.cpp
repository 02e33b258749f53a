// ISupplyLinkX's methods in slot order. The slot number comes from the member's
// place in ISupplyLinkXVtbl, the parameter types from the slot's own signature
// (which the compiler checks against the vtable field), so a line here carries
// only what is not written anywhere else: the DISPID and the parameter names.
#include "MethodTable.h"

#include "MethodBinding.h"

#include <cctype>
#include <cstddef>
#include <iterator>

namespace supplylink::automation {
namespace {

// A negative count for the prepared list is a range error, not a plain failure.
constexpr HRESULT kResizeFailure = SUPPLYLINK_E_RANGE;

// Params: the parameter names, separated by single spaces.
#define SUPPLYLINK_METHOD_FAILING(Name, Dispid, Failure, Params)                                   \
    EntryMaker<&Slot<&TSupplyLinkX::Name, Failure>::Call>::Make(                                   \
        #Name, Dispid, offsetof(ISupplyLinkXVtbl, Name), Params,                                   \
        [](ISupplyLinkXVtbl& vtbl) { vtbl.Name = &Slot<&TSupplyLinkX::Name, Failure>::Call; })
#define SUPPLYLINK_METHOD(Name, Dispid, Params)                                                    \
    SUPPLYLINK_METHOD_FAILING(Name, Dispid, E_FAIL, Params)

const MethodEntry kMethods[] = {
    SUPPLYLINK_METHOD(SetCommPort, 217, "Value"),
    SUPPLYLINK_METHOD(SetCommBaudRate, 218, "Value"),
    SUPPLYLINK_METHOD(SetCommStart, 219, ""),
    SUPPLYLINK_METHOD(SetCommStop, 220, ""),
    SUPPLYLINK_METHOD(SetPowerCtrlMode, 223, "Index Value"),
    SUPPLYLINK_METHOD(SetPowerCurrentPreset, 224, "Index Value"),
    SUPPLYLINK_METHOD(SetPowerOutputState, 225, "Index Value"),
    SUPPLYLINK_METHOD(SetPowerReadType, 226, "Index"),
    SUPPLYLINK_METHOD(SetPowerVoltageMax, 227, "Index Value"),
    SUPPLYLINK_METHOD(SetPowerVoltagePreset, 228, "Index Value"),
    SUPPLYLINK_METHOD(SetPowerReadData, 230, "Index"),
    SUPPLYLINK_METHOD(SetPowerAddress, 237, "Value"),
    SUPPLYLINK_METHOD(GetPowerDatas, 240,
                      "Current CurrentPreset Voltage VoltagePreset VoltageMax OutState OutModel "
                      "CtrlModel HighTemp LocalKey RegModel"),
    SUPPLYLINK_METHOD(SetPowerLocalKey, 232, "Index State"),
    SUPPLYLINK_METHOD_FAILING(SetPowerStepCount, 234, kResizeFailure, "Count"),
    SUPPLYLINK_METHOD(SetPowerRunSteps, 238, "Index"),
    SUPPLYLINK_METHOD(SetPowerReadOutputData, 201, ""),
    SUPPLYLINK_METHOD(SetCommParity, 202, "Value"),
    SUPPLYLINK_METHOD(GetPowerCurrent, 203, "Value"),
    SUPPLYLINK_METHOD(GetPowerCurrentPreset, 204, "Value"),
    SUPPLYLINK_METHOD(GetPowerVoltage, 205, "Value"),
    SUPPLYLINK_METHOD(GetPowerVoltagePreset, 206, "Value"),
    SUPPLYLINK_METHOD(GetPowerVoltageMax, 207, "Value"),
    SUPPLYLINK_METHOD(GetPowerNewDataFlag, 208, "Value"),
    SUPPLYLINK_METHOD(GetPowerOutputState, 209, "Value"),
    SUPPLYLINK_METHOD(GetPowerLocalKey, 210, "Value"),
    SUPPLYLINK_METHOD(GetPowerCtrlMode, 211, "Value"),
    SUPPLYLINK_METHOD(GetPowerCtrlResult, 212, "Value"),
    SUPPLYLINK_METHOD(GetPowerModel, 213, "Value"),
    SUPPLYLINK_METHOD(GetPowerVersion, 214, "Value"),
    SUPPLYLINK_METHOD(GetPowerBarCode, 215, "Value"),
    SUPPLYLINK_METHOD(SetPowerIsSingle, 216, "Value"),
    SUPPLYLINK_METHOD(GetPowerAddress, 221, "Address"),
};

#undef SUPPLYLINK_METHOD
#undef SUPPLYLINK_METHOD_FAILING

static_assert(std::size(kMethods) == SUPPLYLINK_SLOT_COUNT - kFirstMethodSlot,
              "one line for every method slot");

const EventEntry kEvents[] = {
    {"OnActivate", DISPID_SupplyLinkX_OnActivate, nullptr},
    {"OnClick", DISPID_SupplyLinkX_OnClick, nullptr},
    {"OnCreate", DISPID_SupplyLinkX_OnCreate, nullptr},
    {"OnDblClick", DISPID_SupplyLinkX_OnDblClick, nullptr},
    {"OnDestroy", DISPID_SupplyLinkX_OnDestroy, nullptr},
    {"OnDeactivate", DISPID_SupplyLinkX_OnDeactivate, nullptr},
    {"OnKeyPress", DISPID_SupplyLinkX_OnKeyPress, "Key"},
    {"OnPaint", DISPID_SupplyLinkX_OnPaint, nullptr},
    {"OnReceiveData", DISPID_SupplyLinkX_OnReceiveData, nullptr},
};

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

} // namespace

const MethodEntry* MethodsBegin() {
    return std::begin(kMethods);
}
const MethodEntry* MethodsEnd() {
    return std::end(kMethods);
}

const MethodEntry* FindMethodByDispid(std::int32_t dispid) {
    for (const MethodEntry& m : kMethods)
        if (m.dispid == dispid)
            return &m;
    return nullptr;
}

const MethodEntry* FindMethodByName(const char* name) {
    for (const MethodEntry& m : kMethods)
        if (SameNameIgnoringCase(m.name, name))
            return &m;
    return nullptr;
}

const EventEntry* EventsBegin() {
    return std::begin(kEvents);
}
const EventEntry* EventsEnd() {
    return std::end(kEvents);
}

} // namespace supplylink::automation

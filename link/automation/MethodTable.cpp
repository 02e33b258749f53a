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

// Params: the parameter names, separated by single spaces. Help: what the
// method does, in the terms of the parameter names.
#define SUPPLYLINK_METHOD_FAILING(Name, Dispid, Failure, Params, Help)                             \
    EntryMaker<&Slot<&TSupplyLinkX::Name, Failure>::Call>::Make(                                   \
        #Name, Dispid, offsetof(ISupplyLinkXVtbl, Name), Params, Help,                             \
        [](ISupplyLinkXVtbl& vtbl) { vtbl.Name = &Slot<&TSupplyLinkX::Name, Failure>::Call; })
#define SUPPLYLINK_METHOD(Name, Dispid, Params, Help)                                              \
    SUPPLYLINK_METHOD_FAILING(Name, Dispid, E_FAIL, Params, Help)

const MethodEntry kMethods[] = {
    SUPPLYLINK_METHOD(SetCommPort, 217, "Value",
                      "Chooses serial port Value (COM1 is 1) and checks that it can be opened; why "
                      "it cannot (not found, busy, no permission) goes to the message hook, and "
                      "SetCommStart then leaves it closed."),
    SUPPLYLINK_METHOD(
        SetCommBaudRate, 218, "Value",
        "Sets the line speed in baud; at once on an open port, otherwise when it opens."),
    SUPPLYLINK_METHOD(SetCommStart, 219, "",
                      "Opens the chosen port anew if the last check found it usable; fails with "
                      "the reason when opening fails."),
    SUPPLYLINK_METHOD(SetCommStop, 220, "", "Closes the port."),
    SUPPLYLINK_METHOD(
        SetPowerCtrlMode, 223, "Index Value",
        "Prepares step Index: control by the PC (Value 1) or by the supply's panel (0)."),
    SUPPLYLINK_METHOD(SetPowerCurrentPreset, 224, "Index Value",
                      "Prepares step Index: the current set-point, Value in amperes (sent in mA)."),
    SUPPLYLINK_METHOD(SetPowerOutputState, 225, "Index Value",
                      "Prepares step Index: output on (Value 1) or off (0)."),
    SUPPLYLINK_METHOD(
        SetPowerReadType, 226, "Index",
        "Prepares step Index: a model request; the reply brings the model and version."),
    SUPPLYLINK_METHOD(SetPowerVoltageMax, 227, "Index Value",
                      "Prepares step Index: the supply's voltage upper limit, Value in volts."),
    SUPPLYLINK_METHOD(SetPowerVoltagePreset, 228, "Index Value",
                      "Prepares step Index: the voltage set-point, Value in volts (sent in mV)."),
    SUPPLYLINK_METHOD(SetPowerReadData, 230, "Index", "Prepares step Index: a status request."),
    SUPPLYLINK_METHOD(SetPowerAddress, 237, "Value",
                      "Sets the supply's address (its low byte); with SetPowerIsSingle above 1 it "
                      "starts a search of COM1 to COM10 for a supply that answers at it."),
    SUPPLYLINK_METHOD(GetPowerDatas, 240,
                      "Current CurrentPreset Voltage VoltagePreset VoltageMax OutState OutModel "
                      "CtrlModel HighTemp LocalKey RegModel",
                      "The last status as eleven values: Current, CurrentPreset, Voltage, "
                      "VoltagePreset, VoltageMax, OutState, OutModel (never written), CtrlModel, "
                      "HighTemp, LocalKey (signed), RegModel (a REGULATION code)."),
    SUPPLYLINK_METHOD(
        SetPowerLocalKey, 232, "Index State",
        "Prepares step Index: the supply's own keys enabled (State 1) or locked (0)."),
    SUPPLYLINK_METHOD_FAILING(SetPowerStepCount, 234, kResizeFailure, "Count",
                              "Sizes the list of prepared steps to Count; a negative Count fails "
                              "and leaves the list as it is."),
    SUPPLYLINK_METHOD(SetPowerRunSteps, 238, "Index",
                      "Sends prepared step Index; its answer raises OnReceiveData."),
    SUPPLYLINK_METHOD(SetPowerReadOutputData, 201, "",
                      "Sends a status request now; the status reply raises OnReceiveData."),
    SUPPLYLINK_METHOD(
        SetCommParity, 202, "Value",
        "Sets the parity for the next opening: 0 none, 1 odd, 2 even, 3 mark, 4 space."),
    SUPPLYLINK_METHOD(GetPowerCurrent, 203, "Value",
                      "The measured current of the last status, in amperes."),
    SUPPLYLINK_METHOD(GetPowerCurrentPreset, 204, "Value",
                      "The current set-point of the last status, in amperes."),
    SUPPLYLINK_METHOD(GetPowerVoltage, 205, "Value",
                      "The measured voltage of the last status, in volts."),
    SUPPLYLINK_METHOD(GetPowerVoltagePreset, 206, "Value",
                      "The voltage set-point of the last status, in volts."),
    SUPPLYLINK_METHOD(GetPowerVoltageMax, 207, "Value",
                      "The voltage upper limit of the last status, in volts."),
    SUPPLYLINK_METHOD(
        GetPowerNewDataFlag, 208, "Value",
        "What the last OnReceiveData brought: a REPLY code (status, model, command result; NONE "
        "for a garbled block, TIMEOUT for no answer or a search that found nothing)."),
    SUPPLYLINK_METHOD(GetPowerOutputState, 209, "Value",
                      "The output of the last status: 1 on, 0 off."),
    SUPPLYLINK_METHOD(
        GetPowerLocalKey, 210, "Value",
        "The supply's own keys in the last status: 0 locked, otherwise enabled (0-255)."),
    SUPPLYLINK_METHOD(GetPowerCtrlMode, 211, "Value",
                      "Control in the last status: 1 PC, 0 the supply's panel."),
    SUPPLYLINK_METHOD(GetPowerCtrlResult, 212, "Value",
                      "The last command result: a RESULT code (done, check error, value out of "
                      "range, unknown command, panel control)."),
    SUPPLYLINK_METHOD(GetPowerModel, 213, "Value",
                      "The model the supply reported (five characters as sent)."),
    SUPPLYLINK_METHOD(GetPowerVersion, 214, "Value", "The version the supply reported."),
    SUPPLYLINK_METHOD(GetPowerBarCode, 215, "Value",
                      "The supply's serial number; always empty, the supply reports none."),
    SUPPLYLINK_METHOD(
        SetPowerIsSingle, 216, "Value",
        "Search mode: a Value above 1 lets SetPowerAddress search the ports for the supply."),
    SUPPLYLINK_METHOD(GetPowerAddress, 221, "Address", "The supply address in use."),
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

// Life of the control object: creation, reference counting, interface queries,
// the vtable and the exports that sit beside it (events, loop, messages).
#include "ControlObject.h"

#include "ErrorInfo.h"
#include "LateBinding.h"
#include "MethodTable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace supplylink::automation {
namespace {

std::atomic<std::uint32_t> gLiveObjects{0};

bool SameGuid(const SupplyLinkGUID* a, const SupplyLinkGUID& b) {
    return std::memcmp(a, &b, sizeof b) == 0;
}

HRESULT QueryInterfaceSlot(ISupplyLinkX* self, const SupplyLinkGUID* iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!iid)
        return E_POINTER;
    if (!SameGuid(iid, IID_IUnknown) && !SameGuid(iid, IID_IDispatch) &&
        !SameGuid(iid, IID_ISupplyLinkX))
        return E_NOINTERFACE;
    ControlObject::From(self)->references.fetch_add(1);
    *out = self;
    return S_OK;
}

std::uint32_t AddRefSlot(ISupplyLinkX* self) {
    return ControlObject::From(self)->references.fetch_add(1) + 1;
}

std::uint32_t ReleaseSlot(ISupplyLinkX* self) {
    ControlObject* object = ControlObject::From(self);
    const std::uint32_t left = object->references.fetch_sub(1) - 1;
    if (left == 0) {
        // A sink still connected hears that the control goes away; the sink must
        // not take new references from inside this call.
        RaiseEvent(object, DISPID_SupplyLinkX_OnDestroy, nullptr);
        delete object->state;
        delete object;
        gLiveObjects.fetch_sub(1);
    }
    return left;
}

// There is no type information object; the description of the interface is
// SupplyLink_InterfaceDescription().
HRESULT GetTypeInfoCountSlot(ISupplyLinkX*, std::uint32_t* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT GetTypeInfoSlot(ISupplyLinkX*, std::uint32_t, std::uint32_t, void** info) {
    if (info)
        *info = nullptr;
    return DISP_E_BADINDEX;
}

ISupplyLinkXVtbl BuildVtable() {
    ISupplyLinkXVtbl vtbl{};
    vtbl.QueryInterface = &QueryInterfaceSlot;
    vtbl.AddRef = &AddRefSlot;
    vtbl.Release = &ReleaseSlot;
    vtbl.GetTypeInfoCount = &GetTypeInfoCountSlot;
    vtbl.GetTypeInfo = &GetTypeInfoSlot;
    vtbl.GetIDsOfNames = &GetIDsOfNamesSlot;
    vtbl.Invoke = &InvokeSlot;
    for (const MethodEntry* m = MethodsBegin(); m != MethodsEnd(); ++m)
        m->install(vtbl);
    return vtbl;
}

HRESULT NoObject() {
    return Fail(E_POINTER, "No control object was given");
}

// A size-versioned struct the caller fills in (its first field says how large the
// caller's version is): there must be one, and it must reach at least `minimum`
// bytes, the oldest version this library still fills.
template <typename Sized>
HRESULT CheckSized(const Sized* sized, std::size_t minimum, const std::string& noun) {
    if (!sized)
        return Fail(E_POINTER, "No place was given for the " + noun);
    if (sized->Size < minimum)
        return Fail(E_INVALIDARG, "The " + noun + " size " + std::to_string(sized->Size) +
                                      " is smaller than any " + noun + " this library knows");
    return S_OK;
}

} // namespace

const ISupplyLinkXVtbl& ControlVtable() {
    static const CxxVtable<ISupplyLinkX, ISupplyLinkXVtbl> vtable{0, &typeid(ISupplyLinkX),
                                                                  BuildVtable()};
    static_assert(offsetof(decltype(vtable), slots) == 2 * sizeof(void*));
    return vtable.slots;
}

ControlObject* CreateControlObject() {
    auto state = std::make_unique<ControlState>();
    auto* object = new ControlObject{&ControlVtable(), {1}, state.get()};
    state->core.SetReportHandler(
        [object] { RaiseEvent(object, DISPID_SupplyLinkX_OnReceiveData, nullptr); });
    state.release();
    gLiveObjects.fetch_add(1);
    return object;
}

std::uint32_t LiveObjectCount() {
    return gLiveObjects.load();
}

void RaiseEvent(ControlObject* object, std::int32_t dispid, std::uint16_t* key) {
    ControlState& state = *object->state;
    if (state.handOver && !key) {
        SupplyLinkEvent event{};
        event.Size = sizeof event;
        event.Dispid = dispid;
        event.NewDataFlag = state.core.GetPowerNewDataFlag();
        state.handOver->push_back(event);
        return;
    }
    if (state.sink)
        state.sink(state.sinkContext, dispid, key);
}

} // namespace supplylink::automation

using namespace supplylink::automation;

extern "C" HRESULT SupplyLinkX_Create(ISupplyLinkX** out) {
    if (!out)
        return Fail(E_POINTER, "No place was given for the new control");
    *out = nullptr;
    return Guarded(E_FAIL, [&] {
        *out = CreateControlObject()->Interface();
        return S_OK;
    });
}

extern "C" HRESULT SupplyLinkX_SetEventSink(ISupplyLinkX* obj, SupplyLinkEventSink sink,
                                            void* context) {
    if (!obj)
        return NoObject();
    ControlState& state = *ControlObject::From(obj)->state;
    state.sink = sink;
    state.sinkContext = sink ? context : nullptr;
    return S_OK;
}

extern "C" int SupplyLinkX_EventFd(ISupplyLinkX* obj) {
    if (!obj)
        return -1;
    return Core(obj).EventFd();
}

extern "C" HRESULT SupplyLinkX_Dispatch(ISupplyLinkX* obj) {
    if (!obj)
        return NoObject();
    // An event handler may drop the client's last reference while the control
    // is still inside its own dispatch; keep the object until that returns.
    ControlObject::From(obj)->vtbl->AddRef(obj);
    const HRESULT result = Guarded(E_FAIL, [&] {
        Core(obj).Dispatch();
        return S_OK;
    });
    ControlObject::From(obj)->vtbl->Release(obj);
    return result;
}

extern "C" HRESULT SupplyLinkX_DispatchEvent(ISupplyLinkX* obj, SupplyLinkEvent* event) {
    if (!obj)
        return NoObject();
    const HRESULT sized = CheckSized(
        event, offsetof(SupplyLinkEvent, NewDataFlag) + sizeof event->NewDataFlag, "event");
    if (sized != S_OK)
        return sized;
    ControlObject* object = ControlObject::From(obj);
    SupplyLinkEvent next{};
    object->vtbl->AddRef(obj); // as in SupplyLinkX_Dispatch
    const HRESULT result = Guarded(E_FAIL, [&] {
        ControlState& state = *object->state;
        bool more = true; // an event kept from the last call: the loop was not asked
        if (state.handedOver.empty()) {
            state.handOver = &state.handedOver;
            try {
                more = state.core.Dispatch([&state] { return !state.handedOver.empty(); });
            } catch (...) {
                state.handOver = nullptr;
                throw;
            }
            state.handOver = nullptr;
        }
        if (!state.handedOver.empty()) {
            next = state.handedOver.front();
            state.handedOver.pop_front();
        }
        next.More = more || !state.handedOver.empty() ? 1 : 0;
        return S_OK;
    });
    object->vtbl->Release(obj);
    if (result != S_OK)
        return result;
    const std::uint32_t size = std::min<std::uint32_t>(event->Size, sizeof next);
    next.Size = size;
    std::memcpy(event, &next, size);
    return next.Dispid != 0 ? S_OK : S_FALSE;
}

extern "C" HRESULT SupplyLinkX_GetLinkState(ISupplyLinkX* obj, int32_t* state) {
    if (!obj)
        return NoObject();
    if (!state)
        return Fail(E_POINTER, "No place was given for the link state");
    const auto& core = Core(obj);
    *state = (core.CommOpen() ? SUPPLYLINK_STATE_PORT_OPEN : 0) |
             (core.Searching() ? SUPPLYLINK_STATE_SEARCHING : 0);
    return S_OK;
}

extern "C" HRESULT SupplyLinkX_SetMessageHook(ISupplyLinkX* obj, SupplyLinkMessageHook show,
                                              void* context) {
    if (!obj)
        return NoObject();
    return Guarded(E_FAIL, [&] {
        if (show)
            Core(obj).SetMessageHook(
                [show, context](const std::string& text) { show(context, text.c_str()); });
        else
            Core(obj).SetMessageHook({});
        return S_OK;
    });
}

extern "C" HRESULT SupplyLinkX_SetMessageKindHook(ISupplyLinkX* obj, SupplyLinkMessageKindHook show,
                                                  void* context) {
    if (!obj)
        return NoObject();
    return Guarded(E_FAIL, [&] {
        if (show)
            Core(obj).SetMessageKindHook(
                [show, context](const std::string& text, supplylink::ErrorKind kind, int error) {
                    show(context, text.c_str(), static_cast<int32_t>(kind), error);
                });
        else
            Core(obj).SetMessageKindHook({});
        return S_OK;
    });
}

extern "C" HRESULT SupplyLinkX_GetPortFindings(ISupplyLinkX* obj, SupplyLinkPortFinding* findings,
                                               int32_t capacity, int32_t* count) {
    if (!obj)
        return NoObject();
    if (!count || (capacity > 0 && !findings))
        return Fail(E_POINTER, "No place was given for the port findings");
    if (capacity < 0)
        return Fail(E_INVALIDARG, "The capacity " + std::to_string(capacity) + " is negative");
    const auto& all = Core(obj).PortFindings();
    *count = static_cast<int32_t>(all.size());
    for (std::size_t i = 0; i < all.size() && i < static_cast<std::size_t>(capacity); ++i) {
        SupplyLinkPortFinding& out = findings[i];
        out = SupplyLinkPortFinding{};
        out.Port = all[i].Port;
        out.Kind = static_cast<int32_t>(all[i].Kind);
        out.SystemErrno = all[i].Errno;
        all[i].Device.copy(out.Device, sizeof out.Device - 1);
    }
    return S_OK;
}

extern "C" HRESULT SupplyLinkX_GetStatus(ISupplyLinkX* obj, SupplyLinkStatus* status) {
    if (!obj)
        return NoObject();
    const HRESULT sized = CheckSized(
        status, offsetof(SupplyLinkStatus, CtrlResult) + sizeof status->CtrlResult, "status");
    if (sized != S_OK)
        return sized;
    const auto& core = Core(obj);
    supplylink::PowerDatas datas;
    core.GetPowerDatas(datas);
    SupplyLinkStatus full{};
    full.NewDataFlag = core.GetPowerNewDataFlag();
    full.Current = datas.Current;
    full.CurrentPreset = datas.CurrentPreset;
    full.Voltage = datas.Voltage;
    full.VoltagePreset = datas.VoltagePreset;
    full.VoltageMax = datas.VoltageMax;
    full.OutState = datas.OutState;
    full.CtrlModel = datas.CtrlModel;
    full.HighTemp = datas.HighTemp;
    full.LocalKey = core.GetPowerLocalKey();
    full.RegModel = datas.RegModel;
    full.CtrlResult = core.GetPowerCtrlResult();
    // A caller built against an older, shorter struct gets only what it has room for.
    const std::uint32_t size = std::min<std::uint32_t>(status->Size, sizeof full);
    full.Size = size;
    std::memcpy(status, &full, size);
    return S_OK;
}

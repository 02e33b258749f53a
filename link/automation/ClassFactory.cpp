// DllGetClassObject's class factory and DllCanUnloadNow. There is one factory
// object for the life of the library; its references count as locks, like those
// taken with LockServer, because a client holding a factory expects to create
// controls with it later.
#include "ControlObject.h"
#include "ErrorInfo.h"

#include <atomic>
#include <cstring>

namespace supplylink::automation {
namespace {

std::atomic<std::int32_t> gServerLocks{0};

bool SameGuid(const SupplyLinkGUID* a, const SupplyLinkGUID& b) {
    return a && std::memcmp(a, &b, sizeof b) == 0;
}

HRESULT FactoryQueryInterface(ISupplyLinkClassFactory* self, const SupplyLinkGUID* iid, void** out);

std::uint32_t FactoryAddRef(ISupplyLinkClassFactory*) {
    return static_cast<std::uint32_t>(gServerLocks.fetch_add(1) + 1);
}

std::uint32_t FactoryRelease(ISupplyLinkClassFactory*) {
    return static_cast<std::uint32_t>(gServerLocks.fetch_sub(1) - 1);
}

HRESULT FactoryCreateInstance(ISupplyLinkClassFactory*, void* outer, const SupplyLinkGUID* iid,
                              void** out) {
    if (!out)
        return Fail(E_POINTER, "No place was given for the new control");
    *out = nullptr;
    if (outer)
        return Fail(CLASS_E_NOAGGREGATION, "SupplyLinkX cannot be aggregated");
    ISupplyLinkX* control = nullptr;
    const HRESULT created = SupplyLinkX_Create(&control);
    if (FAILED_HR(created))
        return created;
    // The query takes its own reference; dropping the creation's one leaves
    // exactly what the caller gets, or frees the control when the query fails.
    const ISupplyLinkXVtbl* slots = ControlObject::From(control)->vtbl;
    const HRESULT queried = slots->QueryInterface(control, iid, out);
    slots->Release(control);
    if (FAILED_HR(queried))
        return Fail(queried, "SupplyLinkX does not offer the requested interface");
    return S_OK;
}

HRESULT FactoryLockServer(ISupplyLinkClassFactory*, std::int32_t lock) {
    if (lock)
        gServerLocks.fetch_add(1);
    else
        gServerLocks.fetch_sub(1);
    return S_OK;
}

const ISupplyLinkClassFactoryVtbl kFactoryVtbl = {
    &FactoryQueryInterface, &FactoryAddRef,     &FactoryRelease,
    &FactoryCreateInstance, &FactoryLockServer,
};

struct FactoryObject {
    const ISupplyLinkClassFactoryVtbl* vtbl;
};
FactoryObject gFactory{&kFactoryVtbl};

ISupplyLinkClassFactory* Factory() {
    return reinterpret_cast<ISupplyLinkClassFactory*>(&gFactory);
}

HRESULT FactoryQueryInterface(ISupplyLinkClassFactory* self, const SupplyLinkGUID* iid,
                              void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!SameGuid(iid, IID_IUnknown) && !SameGuid(iid, IID_IClassFactory))
        return E_NOINTERFACE;
    FactoryAddRef(self);
    *out = self;
    return S_OK;
}

} // namespace
} // namespace supplylink::automation

using namespace supplylink::automation;

extern "C" HRESULT DllGetClassObject(const SupplyLinkGUID* clsid, const SupplyLinkGUID* iid,
                                     void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!SameGuid(clsid, CLSID_SupplyLinkX))
        return Fail(CLASS_E_CLASSNOTAVAILABLE, "This library holds no such class");
    return FactoryQueryInterface(Factory(), iid, out);
}

extern "C" HRESULT DllCanUnloadNow(void) {
    return LiveObjectCount() == 0 && gServerLocks.load() <= 0 ? S_OK : S_FALSE;
}

// Slot functions made from the link control's member functions: each has exactly
// the signature of its vtable slot, unpacks the object, calls the member and
// turns a thrown error into a failing HRESULT with error information.
#pragma once

#include "ControlObject.h"
#include "ErrorInfo.h"
#include "MethodTable.h"
#include "TextStrings.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace supplylink::automation {

// Slot parameter types and the kinds recorded in the table.
template <typename T> struct KindOf;
template <> struct KindOf<std::int32_t> {
    static constexpr ParamKind value = ParamKind::Int;
    static std::int32_t From(const SlotArg& a) { return a.i4; }
};
template <> struct KindOf<double> {
    static constexpr ParamKind value = ParamKind::Double;
    static double From(const SlotArg& a) { return a.r8; }
};
template <> struct KindOf<std::int32_t*> {
    static constexpr ParamKind value = ParamKind::OutInt;
    static std::int32_t* From(const SlotArg& a) { return a.pi4; }
};
template <> struct KindOf<double*> {
    static constexpr ParamKind value = ParamKind::OutDouble;
    static double* From(const SlotArg& a) { return a.pr8; }
};
template <> struct KindOf<BSTR*> {
    static constexpr ParamKind value = ParamKind::OutText;
    static BSTR* From(const SlotArg& a) { return a.pbstr; }
};

// What a getter of the control returns, as a slot's out parameter.
template <typename R> struct OutOf {
    using Type = R*;
    static void Store(R* out, R value) { *out = value; }
};
template <> struct OutOf<std::string> {
    using Type = BSTR*;
    static void Store(BSTR* out, const std::string& value) { *out = WidenBytes(value); }
};

inline HRESULT NullOut(const char* method) {
    return Fail(E_POINTER, std::string(method) + ": no place was given for the result");
}

template <auto Member, HRESULT Failure, typename Signature = decltype(Member)> struct Slot;

// Commands: void member(int/double...).
template <auto Member, HRESULT Failure, typename... A>
struct Slot<Member, Failure, void (TSupplyLinkX::*)(A...)> {
    static HRESULT Call(ISupplyLinkX* self, A... args) {
        return Guarded(Failure, [&] {
            (Core(self).*Member)(args...);
            return S_OK;
        });
    }
};

// Getters: R member() const, returned through one out parameter.
template <auto Member, HRESULT Failure, typename R>
struct Slot<Member, Failure, R (TSupplyLinkX::*)() const> {
    static HRESULT Call(ISupplyLinkX* self, typename OutOf<R>::Type out) {
        if (!out)
            return NullOut("getter");
        return Guarded(Failure, [&] {
            OutOf<R>::Store(out, (Core(self).*Member)());
            return S_OK;
        });
    }
};

// GetPowerDatas: eleven out parameters; OutModel is left as the caller had it,
// so it alone may be null.
template <auto Member, HRESULT Failure>
struct Slot<Member, Failure, void (TSupplyLinkX::*)(PowerDatas&) const> {
    static HRESULT Call(ISupplyLinkX* self, double* current, double* currentPreset, double* voltage,
                        double* voltagePreset, double* voltageMax, std::int32_t* outState,
                        std::int32_t* outModel, std::int32_t* ctrlModel, std::int32_t* highTemp,
                        std::int32_t* localKey, std::int32_t* regModel) {
        (void)outModel;
        if (!current || !currentPreset || !voltage || !voltagePreset || !voltageMax || !outState ||
            !ctrlModel || !highTemp || !localKey || !regModel)
            return NullOut("GetPowerDatas");
        return Guarded(Failure, [&] {
            PowerDatas datas;
            (Core(self).*Member)(datas);
            *current = datas.Current;
            *currentPreset = datas.CurrentPreset;
            *voltage = datas.Voltage;
            *voltagePreset = datas.VoltagePreset;
            *voltageMax = datas.VoltageMax;
            *outState = datas.OutState;
            *ctrlModel = datas.CtrlModel;
            *highTemp = datas.HighTemp;
            *localKey = datas.LocalKey;
            *regModel = datas.RegModel;
            return S_OK;
        });
    }
};

// Table entries from a slot function's signature.
template <typename... P, std::size_t... I>
HRESULT CallWithArgs(HRESULT (*slot)(ISupplyLinkX*, P...), ISupplyLinkX* self, const SlotArg* args,
                     std::index_sequence<I...>) {
    (void)args;
    return slot(self, KindOf<P>::From(args[I])...);
}

template <auto SlotFunction, typename Signature = decltype(SlotFunction)> struct EntryMaker;
template <auto SlotFunction, typename... P>
struct EntryMaker<SlotFunction, HRESULT (*)(ISupplyLinkX*, P...)> {
    static_assert(sizeof...(P) <= kMaxParams);
    static HRESULT Call(ISupplyLinkX* self, const SlotArg* args) {
        return CallWithArgs(SlotFunction, self, args, std::index_sequence_for<P...>{});
    }
    static MethodEntry Make(const char* name, std::int32_t dispid, std::size_t slotOffset,
                            std::string_view paramNames, const char* help,
                            void (*install)(ISupplyLinkXVtbl&)) {
        MethodEntry entry{name,
                          dispid,
                          static_cast<std::uint32_t>(slotOffset / sizeof(void (*)())),
                          sizeof...(P),
                          {KindOf<P>::value...},
                          {},
                          &Call,
                          install,
                          help};
        std::size_t count = 0;
        while (!paramNames.empty()) {
            const std::size_t end = paramNames.find(' ');
            if (count == kMaxParams)
                std::abort();
            entry.paramNames[count++] = paramNames.substr(0, end);
            paramNames =
                end == std::string_view::npos ? std::string_view() : paramNames.substr(end + 1);
        }
        // A table line whose names do not match its slot's parameters is a
        // programming error that every test run would show at once.
        if (count != sizeof...(P))
            std::abort();
        return entry;
    }
};

} // namespace supplylink::automation

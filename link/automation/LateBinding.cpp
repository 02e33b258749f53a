// Arguments arrive as tagged values in the method's parameter order. In
// arguments are converted the way automation converts between integers and
// doubles; out arguments must point to exactly the slot's type, because the
// method writes through them.
#include "LateBinding.h"

#include "ErrorInfo.h"
#include "MethodTable.h"

#include "common/Rounding.h"

#include <cmath>
#include <limits>
#include <string>

namespace supplylink::automation {
namespace {

std::string ArgumentName(const MethodEntry& method, std::uint32_t index) {
    return std::string(method.name) + ", argument " + std::to_string(index + 1) + " (" +
           std::string(method.paramNames[index]) + ")";
}

// The value of an in argument, read through its pointer when passed by reference.
struct Number {
    enum class Kind { None, Integer, Real } kind = Kind::None;
    std::int64_t integer = 0;
    double real = 0;
};

bool ReadNumber(const SupplyLinkArg& arg, Number& number) {
    const bool byRef = (arg.vt & VT_BYREF) != 0;
    switch (arg.vt & ~VT_BYREF) {
    case VT_I4:
        if (byRef && !arg.pi4)
            return false;
        number.kind = Number::Kind::Integer;
        number.integer = byRef ? *arg.pi4 : arg.i4;
        return true;
    case VT_UI2:
        if (byRef && !arg.pui2)
            return false;
        number.kind = Number::Kind::Integer;
        number.integer = byRef ? *arg.pui2 : arg.ui2;
        return true;
    case VT_R8:
        if (byRef && !arg.pr8)
            return false;
        number.kind = Number::Kind::Real;
        number.real = byRef ? *arg.pr8 : arg.r8;
        return true;
    default:
        return false;
    }
}

HRESULT ConvertIn(const MethodEntry& method, std::uint32_t index, const SupplyLinkArg& arg,
                  SlotArg& out) {
    Number number;
    if (!ReadNumber(arg, number))
        return Fail(DISP_E_TYPEMISMATCH, ArgumentName(method, index) + ": type mismatch");
    if (method.params[index] == ParamKind::Double) {
        out.r8 =
            number.kind == Number::Kind::Real ? number.real : static_cast<double>(number.integer);
        return S_OK;
    }
    std::int64_t whole = number.integer;
    if (number.kind == Number::Kind::Real) {
        if (std::isnan(number.real) || std::fabs(number.real) > 4294967296.0)
            return Fail(DISP_E_OVERFLOW, ArgumentName(method, index) + ": overflow");
        whole = ln::RoundHalfEven(number.real);
    }
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max())
        return Fail(DISP_E_OVERFLOW, ArgumentName(method, index) + ": overflow");
    out.i4 = static_cast<std::int32_t>(whole);
    return S_OK;
}

HRESULT ConvertOut(const MethodEntry& method, std::uint32_t index, const SupplyLinkArg& arg,
                   SlotArg& out) {
    std::uint16_t wanted = VT_BYREF;
    switch (method.params[index]) {
    case ParamKind::OutInt:
        wanted |= VT_I4;
        out.pi4 = arg.pi4;
        break;
    case ParamKind::OutDouble:
        wanted |= VT_R8;
        out.pr8 = arg.pr8;
        break;
    default:
        wanted |= VT_BSTR;
        out.pbstr = arg.pbstr;
        break;
    }
    if (arg.vt != wanted)
        return Fail(DISP_E_TYPEMISMATCH, ArgumentName(method, index) + ": type mismatch");
    return S_OK;
}

// Storage for a method's result while the slot fills it.
struct ResultValue {
    std::int32_t i4 = 0;
    double r8 = 0;
    BSTR text = nullptr;
};

void PointSlotAtResult(ParamKind kind, ResultValue& value, SlotArg& arg) {
    switch (kind) {
    case ParamKind::OutInt:
        arg.pi4 = &value.i4;
        break;
    case ParamKind::OutDouble:
        arg.pr8 = &value.r8;
        break;
    default:
        arg.pbstr = &value.text;
        break;
    }
}

void HandOverResult(ParamKind kind, ResultValue& value, SupplyLinkArg* result) {
    if (!result) {
        SupplyLink_FreeString(value.text);
        return;
    }
    switch (kind) {
    case ParamKind::OutInt:
        result->vt = VT_I4;
        result->i4 = value.i4;
        break;
    case ParamKind::OutDouble:
        result->vt = VT_R8;
        result->r8 = value.r8;
        break;
    default:
        result->vt = VT_BSTR;
        result->bstr = value.text;
        break;
    }
}

} // namespace

HRESULT GetIDsOfNamesSlot(ISupplyLinkX*, const char* name, std::int32_t* dispid) {
    if (!name || !dispid)
        return Fail(E_POINTER, "GetIDsOfNames: no name or no place for the DISPID");
    const MethodEntry* method = FindMethodByName(name);
    if (!method) {
        *dispid = DISPID_UNKNOWN;
        return Fail(DISP_E_UNKNOWNNAME, std::string("Unknown name '") + name + "'");
    }
    *dispid = method->dispid;
    return S_OK;
}

HRESULT InvokeSlot(ISupplyLinkX* self, std::int32_t dispid, SupplyLinkArg* args, std::uint32_t argc,
                   SupplyLinkArg* result) {
    if (result)
        result->vt = VT_EMPTY;
    const MethodEntry* method = FindMethodByDispid(dispid);
    if (!method)
        return Fail(DISP_E_MEMBERNOTFOUND, "No method has DISPID " + std::to_string(dispid));
    if (argc != method->InArgumentCount())
        return Fail(DISP_E_BADPARAMCOUNT, std::string(method->name) + " takes " +
                                              std::to_string(method->InArgumentCount()) +
                                              " arguments, not " + std::to_string(argc));
    if (argc > 0 && !args)
        return Fail(E_INVALIDARG, std::string(method->name) + ": no arguments were given");

    SlotArg slotArgs[kMaxParams] = {};
    for (std::uint32_t i = 0; i < argc; ++i) {
        const HRESULT converted = IsOut(method->params[i])
                                      ? ConvertOut(*method, i, args[i], slotArgs[i])
                                      : ConvertIn(*method, i, args[i], slotArgs[i]);
        if (FAILED_HR(converted))
            return converted;
    }
    ResultValue value;
    if (method->HasResult())
        PointSlotAtResult(method->params[0], value, slotArgs[0]);

    const HRESULT called = method->call(self, slotArgs);
    if (FAILED_HR(called))
        return called;
    if (method->HasResult())
        HandOverResult(method->params[0], value, result);
    return called;
}

} // namespace supplylink::automation

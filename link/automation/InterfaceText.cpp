// The description plays the part a type library plays elsewhere: a client that
// wants to bind at run time reads names, DISPIDs, slots and parameter types
// from it instead of from a copy of the header.
#include "InterfaceText.h"

#include "MethodTable.h"

#include <cstdio>
#include <sstream>

namespace supplylink::automation {
namespace {

const char* TypeName(ParamKind kind) {
    switch (kind) {
    case ParamKind::Int:
    case ParamKind::OutInt:
        return "int";
    case ParamKind::Double:
    case ParamKind::OutDouble:
        return "double";
    case ParamKind::OutText:
        return "text";
    }
    return "?";
}

void WriteMethod(std::ostream& out, const MethodEntry& m) {
    out << "        {\"name\": \"" << m.name << "\", \"dispid\": " << m.dispid
        << ", \"slot\": " << m.slot << ", \"params\": [";
    for (std::uint32_t i = 0; i < m.paramCount; ++i) {
        const char* direction = !IsOut(m.params[i]) ? "in" : m.HasResult() ? "result" : "out";
        out << (i ? ", " : "") << "{\"name\": \"" << m.paramNames[i] << "\", \"type\": \""
            << TypeName(m.params[i]) << "\", \"direction\": \"" << direction << "\"}";
    }
    out << "]}";
}

void WriteEnum(std::ostream& out, const char* name,
               std::initializer_list<std::pair<const char*, int>> values, bool last) {
    out << "    {\"name\": \"" << name << "\", \"values\": {";
    bool first = true;
    for (const auto& [key, value] : values) {
        out << (first ? "" : ", ") << "\"" << key << "\": " << value;
        first = false;
    }
    out << "}}" << (last ? "\n" : ",\n");
}

} // namespace

std::string GuidText(const SupplyLinkGUID& g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::string BuildInterfaceDescription() {
    std::ostringstream out;
    out << "{\n"
        << "  \"library\": {\"name\": \"SupplyLinkProj\", \"version\": \"1.0\", \"locale\": "
           "1033, \"help\": \"SupplyLinkProj Library\", \"libid\": \""
        << GuidText(LIBID_SupplyLinkProj) << "\", \"fileVersion\": \"" << SUPPLYLINK_FILE_VERSION
        << "\", \"file\": \"" << SUPPLYLINK_LIBRARY_NAME << "\"},\n";
    out << "  \"interfaces\": [\n"
        << "    {\"name\": \"ISupplyLinkX\", \"iid\": \"" << GuidText(IID_ISupplyLinkX)
        << "\", \"help\": \"Dispatch interface for SupplyLinkX Control\", \"dual\": true, "
           "\"methods\": [\n";
    for (const MethodEntry* m = MethodsBegin(); m != MethodsEnd(); ++m) {
        WriteMethod(out, *m);
        out << (m + 1 != MethodsEnd() ? ",\n" : "\n");
    }
    out << "    ]},\n"
        << "    {\"name\": \"ISupplyLinkXEvents\", \"iid\": \"" << GuidText(DIID_ISupplyLinkXEvents)
        << "\", \"help\": \"Events interface for SupplyLinkX Control\", \"dispatch\": true, "
           "\"events\": [\n";
    for (const EventEntry* e = EventsBegin(); e != EventsEnd(); ++e) {
        out << "        {\"name\": \"" << e->name << "\", \"dispid\": " << e->dispid
            << ", \"params\": [";
        if (e->paramName)
            out << "{\"name\": \"" << e->paramName
                << "\", \"type\": \"uint16\", \"direction\": \"inout\"}";
        out << "]}" << (e + 1 != EventsEnd() ? ",\n" : "\n");
    }
    out << "    ]}\n  ],\n"
        << "  \"classes\": [\n"
        << "    {\"name\": \"SupplyLinkX\", \"clsid\": \"" << GuidText(CLSID_SupplyLinkX)
        << "\", \"progid\": \"" << SUPPLYLINK_PROGID
        << "\", \"help\": \"SupplyLinkX Control\", \"control\": true, \"threading\": "
           "\"Apartment\", \"default\": \"ISupplyLinkX\", \"source\": \"ISupplyLinkXEvents\"}\n"
        << "  ],\n"
        << "  \"enums\": [\n";
    WriteEnum(out, "TxActiveFormBorderStyle",
              {{"afbNone", 0}, {"afbSingle", 1}, {"afbSunken", 2}, {"afbRaised", 3}}, false);
    WriteEnum(out, "TxPrintScale", {{"poNone", 0}, {"poProportional", 1}, {"poPrintToFit", 2}},
              false);
    WriteEnum(out, "TxMouseButton", {{"mbLeft", 0}, {"mbRight", 1}, {"mbMiddle", 2}}, false);
    // The protocol's codes as the header names them, so a client without the C
    // header (a script) can check its own names against the library it loaded.
#define LN_NAMED(code) {#code, code}
    WriteEnum(out, "SupplyLinkReply",
              {LN_NAMED(SUPPLYLINK_REPLY_TIMEOUT), LN_NAMED(SUPPLYLINK_REPLY_NONE),
               LN_NAMED(SUPPLYLINK_REPLY_CTRL_RESULT), LN_NAMED(SUPPLYLINK_REPLY_STATUS),
               LN_NAMED(SUPPLYLINK_REPLY_MODEL)},
              false);
    WriteEnum(out, "SupplyLinkResult",
              {LN_NAMED(SUPPLYLINK_RESULT_OPERATION_CORRECT),
               LN_NAMED(SUPPLYLINK_RESULT_CHECK_ERROR), LN_NAMED(SUPPLYLINK_RESULT_ERROR_PARAM),
               LN_NAMED(SUPPLYLINK_RESULT_ERROR_COMMAND),
               LN_NAMED(SUPPLYLINK_RESULT_ERROR_INEFFICACY_COMMAND)},
              false);
    WriteEnum(out, "SupplyLinkRegulation",
              {LN_NAMED(SUPPLYLINK_REGULATION_CV), LN_NAMED(SUPPLYLINK_REGULATION_CC),
               LN_NAMED(SUPPLYLINK_REGULATION_UNREGULATED)},
              true);
#undef LN_NAMED
    out << "  ]\n}\n";
    return out.str();
}

} // namespace supplylink::automation

extern "C" const char* SupplyLink_InterfaceDescription(void) {
    // Built once; the text lives as long as the library.
    static const std::string text = [] {
        try {
            return supplylink::automation::BuildInterfaceDescription();
        } catch (...) {
            return std::string();
        }
    }();
    return text.c_str();
}

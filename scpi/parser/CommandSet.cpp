#include "CommandSet.h"

#include <cctype>
#include <cstddef>

namespace ln::scpi {
namespace {

const CommandSpec kCommands[] = {
    {CommandId::Identify, "*IDN", false, ArgumentKind::None, true, false},
    {CommandId::Reset, "*RST", true, ArgumentKind::None, false, false},
    {CommandId::ClearStatus, "*CLS", true, ArgumentKind::None, false, false},
    {CommandId::OperationComplete, "*OPC", true, ArgumentKind::None, true, false},
    {CommandId::Wait, "*WAI", true, ArgumentKind::None, false, false},
    {CommandId::SystemError, "SYSTem:ERRor[:NEXT]", false, ArgumentKind::None, true, false},
    {CommandId::SystemVersion, "SYSTem:VERSion", false, ArgumentKind::None, true, false},
    {CommandId::SystemRemote, "SYSTem:REMote", true, ArgumentKind::None, false, false},
    {CommandId::SystemLocal, "SYSTem:LOCal", true, ArgumentKind::None, false, false},
    {CommandId::Voltage, "[SOURce:]VOLTage[:LEVel][:IMMediate][:AMPLitude]", true,
     ArgumentKind::Volts, true, true},
    {CommandId::Current, "[SOURce:]CURRent[:LEVel][:IMMediate][:AMPLitude]", true,
     ArgumentKind::Amperes, true, true},
    {CommandId::VoltageProtection, "[SOURce:]VOLTage:PROTection[:LEVel]", true, ArgumentKind::Volts,
     true, true},
    {CommandId::Output, "OUTPut[:STATe]", true, ArgumentKind::Boolean, true, false},
    {CommandId::MeasureVoltage, "MEASure[:SCALar]:VOLTage[:DC]", false, ArgumentKind::None, true,
     false},
    {CommandId::MeasureCurrent, "MEASure[:SCALar]:CURRent[:DC]", false, ArgumentKind::None, true,
     false},
    {CommandId::QuestionableCondition, "STATus:QUEStionable:CONDition", false, ArgumentKind::None,
     true, false},
};

struct PatternNode {
    std::string shortForm; // upper case
    std::string longForm;  // upper case
    bool optional = false;
};

std::string Upper(const std::string& text) {
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::vector<PatternNode> CompilePattern(std::string pattern) {
    // "[SOURce:]VOLTage" reads as "[SOURce]:VOLTage".
    for (std::size_t at = pattern.find(":]"); at != std::string::npos; at = pattern.find(":]"))
        pattern.replace(at, 2, "]:");
    std::vector<PatternNode> nodes;
    std::size_t i = 0;
    while (i < pattern.size()) {
        PatternNode node;
        if (pattern[i] == '[') {
            node.optional = true;
            ++i;
        }
        if (i < pattern.size() && pattern[i] == ':')
            ++i;
        std::string written;
        while (i < pattern.size() && pattern[i] != ':' && pattern[i] != '[' && pattern[i] != ']')
            written += pattern[i++];
        if (i < pattern.size() && pattern[i] == ']')
            ++i;
        for (char c : written) {
            if (std::isupper(static_cast<unsigned char>(c)) || c == '*')
                node.shortForm += c;
        }
        node.longForm = Upper(written);
        nodes.push_back(node);
    }
    return nodes;
}

struct CompiledCommand {
    const CommandSpec* spec;
    std::vector<PatternNode> nodes;
};

const std::vector<CompiledCommand>& CompiledCommands() {
    static const std::vector<CompiledCommand> compiled = [] {
        std::vector<CompiledCommand> list;
        for (const CommandSpec& spec : kCommands)
            list.push_back({&spec, CompilePattern(spec.pattern)});
        return list;
    }();
    return compiled;
}

bool Matches(const std::vector<std::string>& upper, std::size_t i,
             const std::vector<PatternNode>& nodes, std::size_t j) {
    if (j == nodes.size())
        return i == upper.size();
    const PatternNode& node = nodes[j];
    const bool here = i < upper.size() && (upper[i] == node.shortForm || upper[i] == node.longForm);
    if (here && Matches(upper, i + 1, nodes, j + 1))
        return true;
    return node.optional && Matches(upper, i, nodes, j + 1);
}

} // namespace

const CommandSpec* FindCommand(const std::vector<std::string>& mnemonics) {
    std::vector<std::string> upper;
    upper.reserve(mnemonics.size());
    for (const std::string& m : mnemonics)
        upper.push_back(Upper(m));
    for (const CompiledCommand& command : CompiledCommands()) {
        if (Matches(upper, 0, command.nodes, 0))
            return command.spec;
    }
    return nullptr;
}

} // namespace ln::scpi

// The commands the supply understands over SCPI, written as the usual header
// patterns ("[SOURce:]VOLTage[:LEVel]"): upper case marks the short form, brackets
// an optional node. A header the client sends is matched against them here.
#pragma once

#include <string>
#include <vector>

namespace ln::scpi {

enum class CommandId {
    Identify,              // *IDN?
    Reset,                 // *RST
    ClearStatus,           // *CLS
    OperationComplete,     // *OPC, *OPC?
    Wait,                  // *WAI
    SystemError,           // SYSTem:ERRor[:NEXT]?
    SystemVersion,         // SYSTem:VERSion?
    SystemRemote,          // SYSTem:REMote
    SystemLocal,           // SYSTem:LOCal
    Voltage,               // [SOURce:]VOLTage[:LEVel][:IMMediate][:AMPLitude]
    Current,               // [SOURce:]CURRent[:LEVel][:IMMediate][:AMPLitude]
    VoltageProtection,     // [SOURce:]VOLTage:PROTection[:LEVel]
    Output,                // OUTPut[:STATe]
    MeasureVoltage,        // MEASure[:SCALar]:VOLTage[:DC]?
    MeasureCurrent,        // MEASure[:SCALar]:CURRent[:DC]?
    QuestionableCondition, // STATus:QUEStionable:CONDition?
};

enum class ArgumentKind {
    None,
    Volts,   // number with optional V or mV, or MIN|MAX|DEF
    Amperes, // number with optional A or mA, or MIN|MAX|DEF
    Boolean, // ON|OFF or a number (non-zero is ON)
};

struct CommandSpec {
    CommandId id;
    const char* pattern;
    bool settable;            // has a command form ...
    ArgumentKind setArgument; // ... taking this
    bool queryable;           // has a query form ...
    bool queryTakesLimit;     // ... that accepts MIN|MAX|DEF
};

// The command whose pattern the mnemonics match (compared without regard to
// case, each in its short or its long form), or null.
const CommandSpec* FindCommand(const std::vector<std::string>& mnemonics);

} // namespace ln::scpi

// Turns one line from a client into the commands it holds. Pure: nothing here
// knows of sockets or of the supply, so every rule is tested by tables and the
// whole parser is fuzzed.
//
// A line holds commands separated by ';'. A header without a leading ':' is
// first tried below the path of the command before it in the same line (so
// "MEAS:VOLT?;CURR?" asks for the measured current), then from the root; common
// commands ("*IDN?") leave the path alone. The first command that cannot be
// understood ends the line: the commands before it still run, nothing after it.
#pragma once

#include "Arguments.h"
#include "CommandSet.h"
#include "ScpiErrors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ln::scpi {

struct Command {
    CommandId id = CommandId::Identify;
    bool query = false;
    std::optional<NumericArgument> number; // Volts/Amperes commands, and MIN|MAX|DEF queries
    std::optional<bool> state;             // Boolean commands
    std::string header;                    // as the client wrote it, for error details
};

struct ParsedLine {
    std::vector<Command> commands;
    std::optional<ScpiError> error; // reported after the commands above have run
};

// SCPI limits a mnemonic to 12 characters.
constexpr std::size_t kMaxMnemonicLength = 12;

ParsedLine ParseLine(std::string_view line);

} // namespace ln::scpi

// How a setting sent to the supply ended, from the supply's command result
// (SUPPLYLINK_RESULT_*) or from the exchange around it. Every front end maps
// results through here, so a new result code is taught to all of them at once.
#pragma once

#include <cstdint>

namespace ln::core {

enum class CommandOutcome {
    Done,              // "Operation Correct"
    Resend,            // "Check error!": damaged on its way, not acted on; worth sending again
    OutOfRange,        // "Error Param": a value the supply refuses
    UnknownCommand,    // "Error Command"
    NotUnderPcControl, // "Error Inefficacy Command": under panel control
    Unknown,           // a result code the supply does not define
    NoReply,           // no answer (or only damaged ones) after every attempt
    NoSupply,          // not sent: no supply answers right now
};

// The outcome of a command result; only its low byte counts.
CommandOutcome OutcomeOfResult(std::int32_t result);

// The supply received the frame and decided on it (done or refused): sending
// it again would change nothing.
bool SupplyDecided(CommandOutcome outcome);

// A short English text for logs and machine clients ("done", "value out of
// range", ...). The desktop program shows its own translated texts instead.
const char* CommandOutcomeText(CommandOutcome outcome);

} // namespace ln::core

#include "core/CommandOutcome.h"

#include "SupplyLinkProj/supplylink.h"

namespace ln::core {

CommandOutcome OutcomeOfResult(std::int32_t result) {
    switch (result & 0xFF) {
    case SUPPLYLINK_RESULT_OPERATION_CORRECT:
        return CommandOutcome::Done;
    case SUPPLYLINK_RESULT_CHECK_ERROR:
        return CommandOutcome::Resend;
    case SUPPLYLINK_RESULT_ERROR_PARAM:
        return CommandOutcome::OutOfRange;
    case SUPPLYLINK_RESULT_ERROR_COMMAND:
        return CommandOutcome::UnknownCommand;
    case SUPPLYLINK_RESULT_ERROR_INEFFICACY_COMMAND:
        return CommandOutcome::NotUnderPcControl;
    default:
        return CommandOutcome::Unknown;
    }
}

bool SupplyDecided(CommandOutcome outcome) {
    switch (outcome) {
    case CommandOutcome::Done:
    case CommandOutcome::OutOfRange:
    case CommandOutcome::UnknownCommand:
    case CommandOutcome::NotUnderPcControl:
        return true;
    case CommandOutcome::Resend:
    case CommandOutcome::Unknown:
    case CommandOutcome::NoReply:
    case CommandOutcome::NoSupply:
        break;
    }
    return false;
}

const char* CommandOutcomeText(CommandOutcome outcome) {
    switch (outcome) {
    case CommandOutcome::Done:
        return "done";
    case CommandOutcome::Resend:
        return "the frame arrived damaged";
    case CommandOutcome::OutOfRange:
        return "value out of range";
    case CommandOutcome::UnknownCommand:
        return "the supply does not know the command";
    case CommandOutcome::NotUnderPcControl:
        return "the supply is not under PC control";
    case CommandOutcome::Unknown:
        return "refused by the supply";
    case CommandOutcome::NoReply:
        return "the supply did not answer";
    case CommandOutcome::NoSupply:
        return "no supply is connected";
    }
    return "?";
}

} // namespace ln::core

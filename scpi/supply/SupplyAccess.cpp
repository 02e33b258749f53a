#include "supply/SupplyAccess.h"

namespace ln::scpi {

const char* SettingOutcomeText(SettingOutcome outcome) {
    switch (outcome) {
    case SettingOutcome::Done:
        return "done";
    case SettingOutcome::OutOfRange:
        return "value out of range";
    case SettingOutcome::NotUnderPcControl:
        return "the supply is not under PC control";
    case SettingOutcome::Refused:
        return "refused by the supply";
    case SettingOutcome::NoReply:
        return "the supply did not answer";
    case SettingOutcome::NoSupply:
        return "no supply is connected";
    }
    return "?";
}

} // namespace ln::scpi

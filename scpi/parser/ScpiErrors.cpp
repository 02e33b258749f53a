#include "ScpiErrors.h"

namespace ln::scpi {
namespace {

// Details come from client input: keep them short, printable and free of the
// quote that would end the answer's string early.
std::string CleanDetail(const std::string& detail) {
    constexpr std::size_t kMaxDetail = 40;
    std::string clean;
    for (char c : detail) {
        if (clean.size() == kMaxDetail) {
            clean += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        clean += (byte < 0x20 || byte > 0x7E || c == '"') ? '?' : c;
    }
    return clean;
}

} // namespace

const char* ErrorText(int code) {
    switch (code) {
    case kNoError:
        return "No error";
    case kCommandError:
        return "Command error";
    case kInvalidCharacter:
        return "Invalid character";
    case kSyntaxError:
        return "Syntax error";
    case kInvalidSeparator:
        return "Invalid separator";
    case kDataTypeError:
        return "Data type error";
    case kParameterNotAllowed:
        return "Parameter not allowed";
    case kMissingParameter:
        return "Missing parameter";
    case kProgramMnemonicTooLong:
        return "Program mnemonic too long";
    case kUndefinedHeader:
        return "Undefined header";
    case kInvalidSuffix:
        return "Invalid suffix";
    case kExecutionError:
        return "Execution error";
    case kSettingsConflict:
        return "Settings conflict";
    case kDataOutOfRange:
        return "Data out of range";
    case kIllegalParameterValue:
        return "Illegal parameter value";
    case kDataStale:
        return "Data corrupt or stale";
    case kHardwareError:
        return "Hardware error";
    case kSystemError:
        return "System error";
    case kQueueOverflow:
        return "Queue overflow";
    case kInputBufferOverrun:
        return "Input buffer overrun";
    default:
        return "Unknown error";
    }
}

void ErrorQueue::Push(int code, const std::string& detail) {
    if (entries_.size() < kCapacity) {
        entries_.push_back({code, CleanDetail(detail)});
        return;
    }
    entries_.back() = {kQueueOverflow, {}};
}

std::string ErrorQueue::PopFormatted() {
    ScpiError error;
    if (!entries_.empty()) {
        error = entries_.front();
        entries_.pop_front();
    }
    std::string text = std::to_string(error.code) + ",\"" + ErrorText(error.code);
    if (!error.detail.empty())
        text += ";" + error.detail;
    return text + "\"";
}

} // namespace ln::scpi

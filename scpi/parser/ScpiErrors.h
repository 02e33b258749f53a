// The error numbers and texts a SCPI client reads back with SYSTem:ERRor?, and
// the per-connection queue that holds them until then.
#pragma once

#include <deque>
#include <string>

namespace ln::scpi {

enum ErrorCode : int {
    kNoError = 0,
    kCommandError = -100,
    kInvalidCharacter = -101,
    kSyntaxError = -102,
    kInvalidSeparator = -103,
    kDataTypeError = -104,
    kParameterNotAllowed = -108,
    kMissingParameter = -109,
    kProgramMnemonicTooLong = -112,
    kUndefinedHeader = -113,
    kInvalidSuffix = -131,
    kExecutionError = -200,
    kSettingsConflict = -221,
    kDataOutOfRange = -222,
    kIllegalParameterValue = -224,
    kDataStale = -230,
    kHardwareError = -240,
    kSystemError = -310,
    kQueueOverflow = -350,
    kInputBufferOverrun = -363,
};

// The standard text of a code; "Unknown error" for a code not listed above.
const char* ErrorText(int code);

struct ScpiError {
    int code = kNoError;
    // Optional detail appended after the standard text, e.g. the header that was
    // not understood. Made printable and quote-free by the queue.
    std::string detail;
};

// At most kCapacity entries. When a new error finds the queue full, the oldest
// ones are kept and the last entry becomes -350 "Queue overflow", so a client
// sees where errors were lost.
class ErrorQueue {
public:
    static constexpr std::size_t kCapacity = 20;

    void Push(int code, const std::string& detail = {});
    void Push(const ScpiError& error) { Push(error.code, error.detail); }
    // The oldest entry as a SYSTem:ERRor? answer: -113,"Undefined header;FOO",
    // or 0,"No error" when the queue is empty.
    std::string PopFormatted();
    void Clear() { entries_.clear(); }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

private:
    std::deque<ScpiError> entries_;
};

} // namespace ln::scpi

#include "sim/TrafficLog.h"

#include "SupplyLinkProj/supplylink.h"

#include <cstdio>
#include <utility>

namespace ln::sim {

using namespace supplylink;

namespace {

std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

std::string Fixed3(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

double CommandValue(const Frame& frame) {
    const std::uint32_t raw =
        static_cast<std::uint32_t>(frame[3]) | (static_cast<std::uint32_t>(frame[4]) << 8) |
        (static_cast<std::uint32_t>(frame[5]) << 16) | (static_cast<std::uint32_t>(frame[6]) << 24);
    return static_cast<std::int32_t>(raw) / 1000.0;
}

const char* ResultName(std::uint8_t result) {
    switch (result) {
    case resOperationCorrect:
        return "Operation Correct";
    case resCheckError:
        return "Check error!";
    case resErrorParam:
        return "Error Param";
    case resErrorCommand:
        return "Error Command";
    case resErrorInefficacyCommand:
        return "Error Inefficacy Command";
    default:
        return "no text";
    }
}

const char* ModeName(std::uint8_t mode) {
    switch (mode) {
    case SUPPLYLINK_REGULATION_CV:
        return "CV";
    case SUPPLYLINK_REGULATION_CC:
        return "CC";
    case SUPPLYLINK_REGULATION_UNREGULATED:
        return "unregulated";
    default:
        return "no regulation";
    }
}

std::string Printable(const std::string& text) {
    std::string shown;
    for (const char c : text)
        shown += (c >= 0x20 && c < 0x7F) ? std::string(1, c)
                                         : "\\x" + Hex2(static_cast<unsigned char>(c)).substr(2);
    return shown;
}

} // namespace

std::string DescribeCommand(const Frame& frame) {
    std::string text;
    if (!IsValidFrame(frame.data(), frame.size()))
        text = "checksum error (sum " + Hex2(Checksum(frame.data())) + "), ";
    text += "address " + std::to_string(frame[1]) + ": ";
    switch (frame[2]) {
    case cmdCtrlMode:
        return text + "ctrl mode " + std::to_string(frame[3]) +
               (frame[3] == 1   ? " (PC control)"
                : frame[3] == 0 ? " (panel control)"
                                : "");
    case cmdOutputState:
        return text + "output " + std::to_string(frame[3]) +
               (frame[3] == 1   ? " (on)"
                : frame[3] == 0 ? " (off)"
                                : "");
    case cmdVoltageMax:
        return text + "voltage max " + Fixed3(CommandValue(frame)) + " V";
    case cmdVoltagePreset:
        return text + "voltage preset " + Fixed3(CommandValue(frame)) + " V";
    case cmdCurrentPreset:
        return text + "current preset " + Fixed3(CommandValue(frame)) + " A";
    case cmdReadStatus:
        return text + "read status";
    case cmdReadModel:
        return text + "read model";
    case cmdLocalKey:
        return text + "local key " + std::to_string(frame[3]);
    default:
        return text + "unknown command " + Hex2(frame[2]);
    }
}

std::string DescribeReply(const Frame& frame) {
    const DecodedFrame decoded = DecodeFrame(frame);
    switch (decoded.kind) {
    case DecodedFrame::Kind::CommandResult:
        return "result " + Hex2(decoded.CtrlResult) + " " + ResultName(decoded.CtrlResult);
    case DecodedFrame::Kind::Status: {
        const StatusFields& s = decoded.status;
        return "status " + Fixed3(s.Voltage) + " V " + Fixed3(s.Current) + " A, " +
               (s.isPowerOn() ? "output on, " : "output off, ") + ModeName(s.RegModel()) +
               (s.isHot() ? ", over-temperature" : "") +
               (s.CtrlModel() ? ", PC control" : ", panel control") + "; set " +
               Fixed3(s.VoltagePreset) + " V " + Fixed3(s.CurrentPreset) + " A, max " +
               Fixed3(s.VoltageMax) + " V, local key " + std::to_string(s.LocalKey);
    }
    case DecodedFrame::Kind::Model:
        return "model '" + Printable(decoded.model.PowerType) + "' version '" +
               Printable(decoded.model.Version) + "'";
    case DecodedFrame::Kind::Other:
        break;
    }
    return "reply " + Hex2(decoded.code);
}

TrafficLog::TrafficLog(Clock::time_point start, LogSink sink)
    : start_(start), sink_(std::move(sink)) {}

void TrafficLog::Received(Clock::time_point when, const std::uint8_t* bytes, std::size_t length,
                          const std::string& summary) {
    Emit(when, "RX", ToHex(bytes, length) + " | " + summary);
}

void TrafficLog::Sent(Clock::time_point when, const std::uint8_t* bytes, std::size_t length,
                      const std::string& summary) {
    Emit(when, "TX", ToHex(bytes, length) + " | " + summary);
}

void TrafficLog::Note(Clock::time_point when, const std::string& text) {
    Emit(when, "--", text);
}

void TrafficLog::Emit(Clock::time_point when, const char* direction, const std::string& text) {
    if (!sink_)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%8lld ", static_cast<long long>(ms));
    std::lock_guard<std::mutex> lock(mutex_);
    sink_(stamp + std::string(direction) + " " + text);
}

} // namespace ln::sim

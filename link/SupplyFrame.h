// The supply's 26-byte frame: start byte, address, code, 22 payload bytes and a
// checksum. Commands go from the control to the supply, replies come back; this
// codec builds and decodes both sides so the control and the simulator share one
// set of rules.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace supplylink {

constexpr std::size_t kFrameSize = 26;
constexpr std::uint8_t kStartByte = 0xAA;
using Frame = std::array<std::uint8_t, kFrameSize>;

// Command codes (control -> supply) and reply codes (supply -> control). The
// reply codes and result bytes are the library's public contract (what
// GetPowerNewDataFlag and GetPowerCtrlResult return), so they come from the
// public header. The two queries are answered under their own code.
enum : std::uint8_t {
    rplCtrlResult = SUPPLYLINK_REPLY_CTRL_RESULT,
    cmdCtrlMode = 0x20,
    cmdOutputState = 0x21,
    cmdVoltageMax = 0x22,
    cmdVoltagePreset = 0x23,
    cmdCurrentPreset = 0x24,
    cmdReadStatus = SUPPLYLINK_REPLY_STATUS,
    cmdReadModel = SUPPLYLINK_REPLY_MODEL,
    cmdLocalKey = 0x37,
};

// Result bytes of a command-result reply.
enum : std::uint8_t {
    resOperationCorrect = SUPPLYLINK_RESULT_OPERATION_CORRECT,
    resCheckError = SUPPLYLINK_RESULT_CHECK_ERROR,
    resErrorParam = SUPPLYLINK_RESULT_ERROR_PARAM,
    resErrorCommand = SUPPLYLINK_RESULT_ERROR_COMMAND,
    resErrorInefficacyCommand = SUPPLYLINK_RESULT_ERROR_INEFFICACY_COMMAND,
};

// Bits of the status reply's state byte.
enum : std::uint8_t {
    stateOutputOn = 0x01,
    stateOverTemperature = 0x02,
    stateRegulationMask = 0x0C,
    statePcControl = 0x80,
};

// Sum of bytes 0 to 24 modulo 256.
std::uint8_t Checksum(const std::uint8_t* frame);

// Start byte, address, code, payload (at most 22 bytes, the rest zero) and checksum.
Frame BuildFrame(std::uint8_t address, std::uint8_t code, const std::uint8_t* payload,
                 std::size_t payloadSize);

// Volts or amperes as the low 32 bits of round(value x 1000), little-endian.
std::array<std::uint8_t, 4> EncodeValue(double value);

// Command frames, by payload kind.
Frame BuildByteCommand(std::uint8_t address, std::uint8_t code, std::int32_t value);
Frame BuildValueCommand(std::uint8_t address, std::uint8_t code, double value);
Frame BuildQuery(std::uint8_t address, std::uint8_t code);

// Exactly 26 bytes with a matching checksum; bytes 0 and 1 are not examined.
bool IsValidFrame(const std::uint8_t* block, std::size_t length);

// The fields of a status reply, in volts and amperes.
struct StatusFields {
    double Current = 0;
    double Voltage = 0;
    double CurrentPreset = 0;
    double VoltageMax = 0;
    double VoltagePreset = 0;
    std::uint8_t State = 0;
    std::uint8_t LocalKey = 0;

    bool isPowerOn() const { return (State & stateOutputOn) != 0; }
    bool isHot() const { return (State & stateOverTemperature) != 0; }
    std::uint8_t RegModel() const { return State & stateRegulationMask; }
    std::uint8_t CtrlModel() const { return (State & statePcControl) ? 1 : 0; }
};

// Texts are byte strings: a model may hold NUL characters.
struct ModelFields {
    std::string PowerType; // 5 characters
    std::string Version;   // 2 characters
};

struct DecodedFrame {
    enum class Kind { CommandResult, Status, Model, Other };
    Kind kind = Kind::Other;
    std::uint8_t code = 0;
    std::uint8_t CtrlResult = 0; // Kind::CommandResult
    StatusFields status;         // Kind::Status
    ModelFields model;           // Kind::Model
};

// Decodes a frame that IsValidFrame accepted, by its byte 2.
DecodedFrame DecodeFrame(const Frame& frame);
DecodedFrame DecodeFrame(const std::uint8_t* frame);

// The supply's side: reply frames. Currents saturate to the 16-bit field.
Frame BuildResultReply(std::uint8_t address, std::uint8_t result);
Frame BuildStatusReply(std::uint8_t address, const StatusFields& status);
// model is sent as 5 bytes (a missing fifth byte goes out as 0), version as 2.
Frame BuildModelReply(std::uint8_t address, const std::string& model, const std::string& version);

// "AA 00 26 ..." for logs and test messages.
std::string ToHex(const std::uint8_t* bytes, std::size_t length);

} // namespace supplylink

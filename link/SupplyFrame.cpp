#include "SupplyFrame.h"

#include "common/Rounding.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace supplylink {

namespace {

constexpr std::size_t kPayloadOffset = 3;
constexpr std::size_t kPayloadSize = 22;

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int32_t ReadI32(const std::uint8_t* p) {
    const std::uint32_t raw =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    return static_cast<std::int32_t>(raw);
}

void WriteU32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Milli(double value) {
    // Only the low 32 bits travel; the cast of the 64-bit value keeps them.
    return static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(ln::RoundHalfEven(value * 1000.0)));
}

std::uint16_t MilliU16(double value) {
    const std::int64_t milli = ln::RoundHalfEven(value * 1000.0);
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(milli, 0, 0xFFFF));
}

void Seal(Frame& frame) {
    frame[25] = Checksum(frame.data());
}

} // namespace

std::uint8_t Checksum(const std::uint8_t* frame) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < kFrameSize - 1; ++i)
        sum += frame[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

Frame BuildFrame(std::uint8_t address, std::uint8_t code, const std::uint8_t* payload,
                 std::size_t payloadSize) {
    if (payloadSize > kPayloadSize)
        throw std::invalid_argument("frame payload longer than 22 bytes");
    Frame frame{};
    frame[0] = kStartByte;
    frame[1] = address;
    frame[2] = code;
    std::copy(payload, payload + payloadSize, frame.begin() + kPayloadOffset);
    Seal(frame);
    return frame;
}

std::array<std::uint8_t, 4> EncodeValue(double value) {
    std::array<std::uint8_t, 4> bytes{};
    WriteU32(bytes.data(), Milli(value));
    return bytes;
}

Frame BuildByteCommand(std::uint8_t address, std::uint8_t code, std::int32_t value) {
    const std::uint8_t low = static_cast<std::uint8_t>(value & 0xFF);
    return BuildFrame(address, code, &low, 1);
}

Frame BuildValueCommand(std::uint8_t address, std::uint8_t code, double value) {
    const auto bytes = EncodeValue(value);
    return BuildFrame(address, code, bytes.data(), bytes.size());
}

Frame BuildQuery(std::uint8_t address, std::uint8_t code) {
    return BuildFrame(address, code, nullptr, 0);
}

bool IsValidFrame(const std::uint8_t* block, std::size_t length) {
    return length == kFrameSize && block[25] == Checksum(block);
}

DecodedFrame DecodeFrame(const std::uint8_t* frame) {
    DecodedFrame decoded;
    decoded.code = frame[2];
    switch (frame[2]) {
    case rplCtrlResult:
        decoded.kind = DecodedFrame::Kind::CommandResult;
        decoded.CtrlResult = frame[3];
        break;
    case cmdReadStatus: {
        decoded.kind = DecodedFrame::Kind::Status;
        StatusFields& s = decoded.status;
        s.Current = ReadU16(frame + 3) / 1000.0;
        s.Voltage = ReadI32(frame + 5) / 1000.0;
        s.State = frame[9];
        s.CurrentPreset = ReadU16(frame + 10) / 1000.0;
        s.VoltageMax = ReadI32(frame + 12) / 1000.0;
        s.VoltagePreset = ReadI32(frame + 16) / 1000.0;
        s.LocalKey = frame[20];
        break;
    }
    case cmdReadModel: {
        decoded.kind = DecodedFrame::Kind::Model;
        std::string model(reinterpret_cast<const char*>(frame + 3), 5);
        if (frame[7] == 0)
            model[4] = ' ';
        decoded.model.PowerType = model;
        decoded.model.Version.assign(reinterpret_cast<const char*>(frame + 8), 2);
        break;
    }
    default:
        decoded.kind = DecodedFrame::Kind::Other;
        break;
    }
    return decoded;
}

DecodedFrame DecodeFrame(const Frame& frame) {
    return DecodeFrame(frame.data());
}

Frame BuildResultReply(std::uint8_t address, std::uint8_t result) {
    return BuildFrame(address, rplCtrlResult, &result, 1);
}

Frame BuildStatusReply(std::uint8_t address, const StatusFields& status) {
    std::uint8_t payload[kPayloadSize] = {};
    // Payload offsets are frame offsets minus 3.
    const std::uint16_t current = MilliU16(status.Current);
    payload[0] = static_cast<std::uint8_t>(current & 0xFF);
    payload[1] = static_cast<std::uint8_t>(current >> 8);
    WriteU32(payload + 2, Milli(status.Voltage));
    payload[6] = status.State;
    const std::uint16_t preset = MilliU16(status.CurrentPreset);
    payload[7] = static_cast<std::uint8_t>(preset & 0xFF);
    payload[8] = static_cast<std::uint8_t>(preset >> 8);
    WriteU32(payload + 9, Milli(status.VoltageMax));
    WriteU32(payload + 13, Milli(status.VoltagePreset));
    payload[17] = status.LocalKey;
    return BuildFrame(address, cmdReadStatus, payload, sizeof payload);
}

Frame BuildModelReply(std::uint8_t address, const std::string& model, const std::string& version) {
    std::uint8_t payload[7] = {};
    std::copy_n(model.begin(), std::min<std::size_t>(model.size(), 5), payload);
    std::copy_n(version.begin(), std::min<std::size_t>(version.size(), 2), payload + 5);
    return BuildFrame(address, cmdReadModel, payload, sizeof payload);
}

std::string ToHex(const std::uint8_t* bytes, std::size_t length) {
    std::string text;
    text.reserve(length * 3);
    char cell[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(cell, sizeof cell, i ? " %02X" : "%02X", bytes[i]);
        text += cell;
    }
    return text;
}

} // namespace supplylink

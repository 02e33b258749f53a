#include "StringRecord.h"

#include <cstring>

namespace ln {

namespace {

void ReadExactly(std::istream& in, char* into, std::size_t count, const std::string& what) {
    if (count == 0)
        return;
    in.read(into, static_cast<std::streamsize>(count));
    if (static_cast<std::size_t>(in.gcount()) != count)
        throw FileFormatError("Unexpected end of file while reading " + what);
}

void WriteBytes(std::ostream& out, const void* bytes, std::size_t count) {
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    if (!out)
        throw std::runtime_error("Write error");
}

} // namespace

std::uint8_t ReadU8(std::istream& in, const std::string& what) {
    char byte = 0;
    ReadExactly(in, &byte, 1, what);
    return static_cast<std::uint8_t>(byte);
}

std::uint16_t ReadU16(std::istream& in, const std::string& what) {
    unsigned char bytes[2];
    ReadExactly(in, reinterpret_cast<char*>(bytes), 2, what);
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int32_t ReadI32(std::istream& in, const std::string& what) {
    unsigned char bytes[4];
    ReadExactly(in, reinterpret_cast<char*>(bytes), 4, what);
    const std::uint32_t raw =
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(raw);
}

double ReadDouble(std::istream& in, const std::string& what) {
    unsigned char bytes[8];
    ReadExactly(in, reinterpret_cast<char*>(bytes), 8, what);
    std::uint64_t raw = 0;
    for (int i = 7; i >= 0; --i)
        raw = (raw << 8) | bytes[i];
    double value = 0;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

std::string ReadBytes(std::istream& in, std::size_t count, const std::string& what) {
    std::string bytes(count, '\0');
    ReadExactly(in, bytes.data(), count, what);
    return bytes;
}

std::string ReadStringRecord(std::istream& in, const std::string& what) {
    const std::uint16_t length = ReadU16(in, "the length of " + what);
    std::string text = ReadBytes(in, length, what);
    ReadU8(in, "the terminator of " + what);
    return text;
}

void WriteU8(std::ostream& out, std::uint8_t value) {
    WriteBytes(out, &value, 1);
}

void WriteU16(std::ostream& out, std::uint16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF),
                                    static_cast<unsigned char>(value >> 8)};
    WriteBytes(out, bytes, 2);
}

void WriteI32(std::ostream& out, std::int32_t value) {
    const auto raw = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(raw & 0xFF), static_cast<unsigned char>((raw >> 8) & 0xFF),
        static_cast<unsigned char>((raw >> 16) & 0xFF), static_cast<unsigned char>(raw >> 24)};
    WriteBytes(out, bytes, 4);
}

void WriteDouble(std::ostream& out, double value) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    unsigned char bytes[8];
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(raw & 0xFF);
        raw >>= 8;
    }
    WriteBytes(out, bytes, 8);
}

void WriteStringRecord(std::ostream& out, const std::string& text) {
    if (text.size() > 0xFFFF)
        throw std::length_error("Text too long for a string record (" +
                                std::to_string(text.size()) + " bytes)");
    WriteU16(out, static_cast<std::uint16_t>(text.size()));
    WriteBytes(out, text.data(), text.size());
    WriteU8(out, 0);
}

} // namespace ln

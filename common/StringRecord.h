// Binary helpers for the program's data files: the length-prefixed string record
// (u16 little-endian byte count, the bytes, one terminator byte) and the
// little-endian numbers that sit between records. Texts are byte strings and may
// hold any byte, NUL included.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

namespace ln {

// A data file ended early or holds a value that cannot be right. The message
// names what was being read, so the user learns which part of the file is bad.
class FileFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadStringRecord(std::istream& in, const std::string& what);
// Texts longer than 65535 bytes cannot be represented and are rejected.
void WriteStringRecord(std::ostream& out, const std::string& text);

std::uint8_t ReadU8(std::istream& in, const std::string& what);
std::uint16_t ReadU16(std::istream& in, const std::string& what);
std::int32_t ReadI32(std::istream& in, const std::string& what);
double ReadDouble(std::istream& in, const std::string& what);
// Reads exactly count bytes; count is bounded by the caller's format.
std::string ReadBytes(std::istream& in, std::size_t count, const std::string& what);

void WriteU8(std::ostream& out, std::uint8_t value);
void WriteU16(std::ostream& out, std::uint16_t value);
void WriteI32(std::ostream& out, std::int32_t value);
void WriteDouble(std::ostream& out, double value);

} // namespace ln

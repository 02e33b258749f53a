// Moving bytes on one end of a serial line (a pty master playing the supply):
// whole writes, exact reads, and reads bounded by a deadline so that a test
// never hangs on a control that stays silent.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ln::test {

using Bytes = std::vector<std::uint8_t>;

// False when the line is gone before all n bytes are written.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t n);

// Blocks until n bytes are read; false at the end of the line.
bool ReadExactly(int fd, std::uint8_t* bytes, std::size_t n);

// Up to count bytes, waiting at most timeout in all.
Bytes ReadWithin(int fd, std::size_t count, std::chrono::milliseconds timeout);

} // namespace ln::test

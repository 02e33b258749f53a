// The fixed line settings of the supply's port, applied to an open terminal.
#pragma once

#include <cstdint>
#include <termios.h>

namespace supplylink {

// Raw 8 data bits, 1 stop bit, the given parity and baud rate; input XON/XOFF on
// and output XON/XOFF off, so received 0x11 and 0x13 are data; no translation of
// CR, LF, NUL or break; no modem-line flow control. False with errno set when
// the terminal refuses.
bool ApplyLineSettings(int fd, int baud, std::uint8_t parity);

// The flags and control characters of those settings, speed aside. Kept apart
// because pseudo-terminals rewrite the parity bits they are given, so only the
// composed value shows what a real port receives.
void ComposeLineSettings(termios& settings, std::uint8_t parity);

// Only the speed, for a port that is already set up.
bool ApplyBaudRate(int fd, int baud);

} // namespace supplylink

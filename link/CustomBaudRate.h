// Speeds that have no Bnnn constant (for example 250000) are set through the
// kernel's arbitrary-rate interface, which cannot share a translation unit with
// the C library's termios declarations.
#pragma once

namespace supplylink {

// False with errno set on failure.
bool SetCustomBaudRate(int fd, int baud);

} // namespace supplylink

// Line errors as the driver counts them, turned into the communication-error
// flags the control shows (receive overflow 0x1, overrun 0x2, parity 0x4,
// frame 0x8, break 0x10).
#pragma once

#include <cstdint>

namespace supplylink {

struct LineCounters {
    std::uint32_t bufferOverrun = 0; // the driver's receive buffer overflowed
    std::uint32_t overrun = 0;       // the UART lost a byte
    std::uint32_t parity = 0;
    std::uint32_t frame = 0;
    std::uint32_t brk = 0;
};

enum : std::uint32_t {
    kErrorRxOver = 0x01,
    kErrorOverrun = 0x02,
    kErrorParity = 0x04,
    kErrorFrame = 0x08,
    kErrorBreak = 0x10,
};

// Reads the counters of an open terminal; false when the driver keeps none
// (pseudo-terminals, some USB adapters).
bool ReadDriverCounters(int fd, LineCounters& counters);

// The flags for every counter that moved between two readings. Counters are
// free-running 32-bit values, so any change (wrap included) counts as an error.
std::uint32_t LineErrorFlags(const LineCounters& before, const LineCounters& after);

} // namespace supplylink

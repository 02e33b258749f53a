#include "LineErrors.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace supplylink {

bool ReadDriverCounters(int fd, LineCounters& counters) {
    serial_icounter_struct icount{};
    if (::ioctl(fd, TIOCGICOUNT, &icount) != 0)
        return false;
    counters.bufferOverrun = static_cast<std::uint32_t>(icount.buf_overrun);
    counters.overrun = static_cast<std::uint32_t>(icount.overrun);
    counters.parity = static_cast<std::uint32_t>(icount.parity);
    counters.frame = static_cast<std::uint32_t>(icount.frame);
    counters.brk = static_cast<std::uint32_t>(icount.brk);
    return true;
}

std::uint32_t LineErrorFlags(const LineCounters& before, const LineCounters& after) {
    std::uint32_t flags = 0;
    if (after.bufferOverrun != before.bufferOverrun)
        flags |= kErrorRxOver;
    if (after.overrun != before.overrun)
        flags |= kErrorOverrun;
    if (after.parity != before.parity)
        flags |= kErrorParity;
    if (after.frame != before.frame)
        flags |= kErrorFrame;
    if (after.brk != before.brk)
        flags |= kErrorBreak;
    return flags;
}

} // namespace supplylink

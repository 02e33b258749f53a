// Telling a port another program holds from one that is absent. The link
// says nothing of either; the errno its try of the port leaves behind differs:
// the port's lock (or the terminal's exclusive mode) is taken.
#pragma once

#include <cerrno>

namespace ln::scpi {

inline bool IsPortBusyError(int error) {
    return error == EWOULDBLOCK || error == EAGAIN || error == EBUSY;
}

} // namespace ln::scpi

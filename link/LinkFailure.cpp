#include "LinkFailure.h"

#include <cerrno>
#include <cstring>

namespace supplylink {

ErrorKind OpenErrorKind(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: // a path through something that is no folder
    case ENXIO:   // a device node without a driver behind it
    case ENODEV:
        return ErrorKind::PortNotFound;
    case EISDIR:
        return ErrorKind::PortIsDirectory;
    case EBUSY:
    case EWOULDBLOCK: // the advisory lock of another holder
        return ErrorKind::PortBusy;
    case EACCES:
    case EPERM:
        return ErrorKind::PortAccessDenied;
    case ENOTTY:
        return ErrorKind::PortNotSerial;
    default:
        return ErrorKind::PortOpenFailed;
    }
}

std::string ErrnoText(int error) {
    if (error == 0)
        return {};
    return std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")";
}

} // namespace supplylink

#include "PortProbe.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace supplylink {

ProbeResult ProbePortDevice(const std::string& device, int* openError) {
    if (device.empty())
        return ProbeResult::Absent;
    // Non-blocking, so a line without carrier cannot hold the probe up.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (openError != nullptr)
            *openError = error;
        switch (error) {
        case EACCES:
        case EPERM:
            return ProbeResult::NoPermission;
        case EBUSY: // another holder set exclusive mode
            return ProbeResult::Busy;
        case EISDIR:
            return ProbeResult::Directory;
        case ENOENT:
        case ENOTDIR:
            return ProbeResult::Absent; // an unplugged adapter, a simulator not running
        default:
            return ProbeResult::OpenFailed;
        }
    }
    ProbeResult result = ProbeResult::Available;
    struct stat info {};
    termios settings{};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || ::tcgetattr(fd, &settings) != 0)
        result = ProbeResult::NotTerminal;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = ProbeResult::Busy;
    ::close(fd); // drops the lock again
    return result;
}

std::string PermissionMessage(const std::string& device, const std::string& portName) {
    std::string groupName = "dialout";
    struct stat info {};
    if (::stat(device.c_str(), &info) == 0) {
        group entry{};
        group* found = nullptr;
        char buffer[1024];
        if (::getgrgid_r(info.st_gid, &entry, buffer, sizeof buffer, &found) == 0 && found)
            groupName = found->gr_name;
    }
    return "No permission to open " + device + " (" + portName +
           "). Add your user to the group \"" + groupName +
           "\" that owns the device (for example: sudo usermod -aG " + groupName +
           " $USER), then log in again.";
}

std::string ProbeMessage(ProbeResult result, const std::string& device, const std::string& portName,
                         int openError) {
    switch (result) {
    case ProbeResult::NoPermission:
        return PermissionMessage(device, portName);
    case ProbeResult::NotTerminal:
        return device + " (" + portName + ") is not a serial device.";
    case ProbeResult::Directory:
        return device + " (" + portName + ") is a directory, not a serial device.";
    case ProbeResult::OpenFailed:
        return device + " (" + portName + ") cannot be opened: " + std::strerror(openError) + ".";
    case ProbeResult::Available:
    case ProbeResult::Absent:
    case ProbeResult::Busy:
        break;
    }
    return {};
}

} // namespace supplylink

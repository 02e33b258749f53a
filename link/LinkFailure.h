// What a failure of the link is, beside the text the user reads: a kind a caller
// can decide on and the system's errno that caused it (0 when the system was not
// asked). The kinds are the public header's SUPPLYLINK_ERROR_* values, so they
// cross the C ABI unchanged.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace supplylink {

enum class ErrorKind : std::int32_t {
    None = SUPPLYLINK_ERROR_NONE,
    Failed = SUPPLYLINK_ERROR_FAILED,
    PortNotFound = SUPPLYLINK_ERROR_PORT_NOT_FOUND,
    PortIsDirectory = SUPPLYLINK_ERROR_PORT_IS_DIRECTORY,
    PortBusy = SUPPLYLINK_ERROR_PORT_BUSY,
    PortAccessDenied = SUPPLYLINK_ERROR_PORT_ACCESS_DENIED,
    PortNotSerial = SUPPLYLINK_ERROR_PORT_NOT_SERIAL,
    PortOpenFailed = SUPPLYLINK_ERROR_PORT_OPEN_FAILED,
    PortSettings = SUPPLYLINK_ERROR_PORT_SETTINGS,
    PortNotOpen = SUPPLYLINK_ERROR_PORT_NOT_OPEN,
    WriteQueueFull = SUPPLYLINK_ERROR_WRITE_QUEUE_FULL,
    WriteFailed = SUPPLYLINK_ERROR_WRITE_FAILED,
    NoResources = SUPPLYLINK_ERROR_NO_RESOURCES,
    Range = SUPPLYLINK_ERROR_RANGE,
    NoDevice = SUPPLYLINK_ERROR_NO_DEVICE,
};

// The kind of a failed open(2) of a port device.
ErrorKind OpenErrorKind(int error);

// "Device or resource busy (errno 16)", for trace lines; "" for 0.
std::string ErrnoText(int error);

// Base of the link's exceptions: what() is the user's text.
class KindedError : public std::runtime_error {
public:
    KindedError(const std::string& text, ErrorKind kind = ErrorKind::Failed, int error = 0)
        : std::runtime_error(text), kind_(kind), errno_(error) {}
    ErrorKind Kind() const { return kind_; }
    int Errno() const { return errno_; }

private:
    ErrorKind kind_;
    int errno_;
};

} // namespace supplylink

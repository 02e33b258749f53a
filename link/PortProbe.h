// Whether a device can serve as the supply's port right now: it opens as a
// terminal, its settings can be read and nobody holds it.
#pragma once

#include <string>

namespace supplylink {

enum class ProbeResult {
    Available,
    Absent,       // no such device
    NoPermission, // exists, but this user may not open it
    Busy,         // held by this or another program
    NotTerminal,  // opens, but is no serial line
    Directory,
    OpenFailed, // exists, but opening it fails for another reason (openError says which)
};

// openError, when given, receives the errno of a failed open.
ProbeResult ProbePortDevice(const std::string& device, int* openError = nullptr);

// What to tell the user about a port that did not pass the probe, naming the
// device and the port; "" for results the user need not hear about (absent,
// busy, available).
std::string ProbeMessage(ProbeResult result, const std::string& device, const std::string& portName,
                         int openError);

// The message for a device this user may not open, naming the fix: membership
// of the group that owns the device (usually "dialout").
std::string PermissionMessage(const std::string& device, const std::string& portName);

} // namespace supplylink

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
};

ProbeResult ProbePortDevice(const std::string& device);

// The message for a device this user may not open, naming the fix: membership
// of the group that owns the device (usually "dialout").
std::string PermissionMessage(const std::string& device, const std::string& portName);

} // namespace supplylink

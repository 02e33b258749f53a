// How the control's port numbers ("COM3", "Com3") find a device on Linux.
//
// SUPPLYLINK_COM<n> names the device of port n outright (a USB adapter, a
// pseudo-terminal, anything); set to an empty value it hides port n. Without
// it, port n is the n-th serial device present, USB adapters first, so that a
// plugged adapter becomes COM1: /dev/ttyUSB*, then /dev/ttyACM*, then
// /dev/ttyS*, each in natural order (ttyS2 before ttyS10).
#pragma once

#include <string>
#include <vector>

namespace supplylink {

// The number at the end of a port name: "Com12" -> 12; -1 when there is none.
int PortNumberOf(const std::string& portName);

// Sorts device names (without directory) into the order that numbers ports.
void SortSerialDeviceNames(std::vector<std::string>& names);

// The serial devices present under devDir, in port order, as full paths. A
// ttyS* device whose UART the kernel reports as absent (type 0 under sysTtyDir)
// is not present; one it says nothing about is.
std::vector<std::string> ListSerialDevices(const std::string& devDir = "/dev",
                                           const std::string& sysTtyDir = "/sys/class/tty");

// The device of port n, "" when there is none.
std::string ResolvePortDevice(int port);

} // namespace supplylink

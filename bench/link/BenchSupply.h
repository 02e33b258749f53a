// The supply side of the link benchmarks: a pseudo-terminal whose master end
// answers like a supply, mapped to COM1 for the control under measurement.
#pragma once

#include "SupplyLinkImpl.h"

#include <chrono>
#include <string>
#include <vector>

namespace linkbench {

struct Pty {
    Pty();
    ~Pty();
    int master = -1;
    int slave = -1;
    std::string slavePath;
};

// Maps COM1 to the pty through the environment, the way a user maps a port.
void MapCom1(const Pty& pty);

// Runs the control's events until the deadline.
void PumpUntil(supplylink::TSupplyLinkX& link, std::chrono::steady_clock::time_point deadline);

// Reads exactly n bytes from fd (blocking); false at end of line.
bool ReadExactly(int fd, std::uint8_t* bytes, std::size_t n);
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t n);

double Percentile(std::vector<double> values, double fraction);

} // namespace linkbench

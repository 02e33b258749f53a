// What the link benchmarks share beyond the supply's end of the line (a mapped
// pty pair from the test support): running the control's events for a while,
// and percentiles of the figures they print.
#pragma once

#include "LineBytes.h"
#include "MappedPty.h"
#include "SupplyLinkImpl.h"

#include <chrono>
#include <vector>

namespace linkbench {

// Runs the control's events until the deadline.
void PumpUntil(supplylink::TSupplyLinkX& link, std::chrono::steady_clock::time_point deadline);

double Percentile(std::vector<double> values, double fraction);

} // namespace linkbench

#include "BenchSupply.h"

#include "EventPump.h"

#include <algorithm>

namespace linkbench {

void PumpUntil(supplylink::TSupplyLinkX& link, std::chrono::steady_clock::time_point deadline) {
    // One wait for the whole span: a benchmark that measures the control's CPU
    // must not add wake-ups of its own.
    ln::test::DispatchUntil([&link] { return link.EventFd(); }, [&link] { link.Dispatch(); },
                            [] { return false; }, deadline, std::chrono::hours(1));
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(
        values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

} // namespace linkbench

// Pieces the link tests share: a clock the test moves by hand, a pseudo-terminal
// whose master side plays the supply, and a loop that runs the control's events
// until something has happened.
#pragma once

#include "LinkClock.h"
#include "PtyPair.h"
#include "SupplyFrame.h"
#include "SupplyLinkImpl.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ln::test {

using namespace std::chrono_literals;

class ManualClock : public supplylink::LinkClock {
public:
    time_point Now() const override { return time_point(std::chrono::nanoseconds(now_.load())); }
    void Advance(std::chrono::nanoseconds step) { now_ += step.count(); }

private:
    std::atomic<std::int64_t> now_{1000000000};
};

// Calls Dispatch() whenever the control's descriptor is readable until done()
// holds or the time runs out; returns done().
bool PumpUntil(supplylink::TSupplyLinkX& link, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = 3000ms);
// Dispatches whatever arrives within the window.
void PumpFor(supplylink::TSupplyLinkX& link, std::chrono::milliseconds window);

// A control on a manual clock whose ports are the entries of a map (absent
// otherwise); reports and messages are recorded.
struct LinkUnderTest {
    explicit LinkUnderTest(
        std::map<int, std::string> ports = {},
        std::function<bool(int, supplylink::LineCounters&)> readLineCounters = nullptr);

    // Moves the clock in steps of `step` and dispatches after each.
    void Advance(std::chrono::milliseconds total, std::chrono::milliseconds step = 250ms);

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<std::map<int, std::string>> ports;
    std::unique_ptr<supplylink::TSupplyLinkX> link;
    std::vector<std::int32_t> reports; // NewDataFlag at each OnReceiveData
    std::vector<std::string> messages;
};

} // namespace ln::test

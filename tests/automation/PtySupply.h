// The far end of a serial line for tests of the automation interface: a
// pseudo-terminal whose slave the control opens as port n (through the
// SUPPLYLINK_COM<n> variable) and whose master the test reads and writes.
#pragma once

#include "SupplyLinkProj/supplylink.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace automationtest {

using Bytes = std::vector<std::uint8_t>;

class PtySupply {
public:
    explicit PtySupply(int port);
    ~PtySupply();
    PtySupply(const PtySupply&) = delete;
    PtySupply& operator=(const PtySupply&) = delete;

    void Write(const std::uint8_t* bytes, std::size_t count);
    // Up to count bytes, waiting at most timeout in all.
    Bytes Read(std::size_t count, std::chrono::milliseconds timeout);
    const std::string& SlavePath() const { return slavePath_; }

private:
    int port_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Dispatches the control's events until done() holds or timeout passes.
bool PumpUntil(ISupplyLinkX* control, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// The thread's error text, "" when there is none.
std::string TakeErrorText();

// A BSTR's characters, narrowed one byte per character, and freed.
std::string TakeText(BSTR text);

} // namespace automationtest

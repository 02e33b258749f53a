// The far end of a serial line for tests of the automation interface: a
// pseudo-terminal whose slave the control opens as port n (through the
// SUPPLYLINK_COM<n> variable) and whose master the test reads and writes.
#pragma once

#include <chrono>
#include <cstdint>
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

} // namespace automationtest

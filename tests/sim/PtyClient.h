// The program's side of the simulated line, for tests: opens the terminal raw,
// sends frames and groups what comes back into blocks the way the link's reader
// does, a block ending after 100 ms without a byte.
#pragma once

#include "link/SupplyFrame.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ln::test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Block {
    std::vector<std::uint8_t> bytes;
    Clock::time_point first;
    Clock::time_point last;
};

class PtyClient {
public:
    // flush: discard what waits in the terminal, as the link does when it opens a port.
    explicit PtyClient(const std::string& path, bool flush = true);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    void Send(const supplylink::Frame& frame);
    void SendBytes(const std::vector<std::uint8_t>& bytes);
    // The next block, or nullopt when nothing starts within `wait`.
    std::optional<Block> ReadBlock(Clock::duration wait = 1s, Clock::duration gap = 100ms);
    // Every block until nothing arrives for `quiet`.
    std::vector<Block> ReadBlocks(Clock::duration quiet = 400ms);
    // Sends and expects one 26-byte reply; fails the test otherwise.
    supplylink::Frame Exchange(const supplylink::Frame& frame);
    void Close();

private:
    int fd_ = -1;
};

supplylink::Frame ToFrame(const Block& block);

} // namespace ln::test

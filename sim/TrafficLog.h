// Every frame that crosses the line, in hex with a millisecond timestamp and a
// one-line reading of it, plus what the simulator did on purpose (faults) or
// noticed (the port closing). Tests read it; users debug with it.
//
//   <ms since start> RX|TX|-- <hex bytes> | <summary>
#pragma once

#include "link/SupplyFrame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace ln::sim {

using Clock = std::chrono::steady_clock;
using LogSink = std::function<void(const std::string& line)>;

// "voltage preset 12.345 V", "status 5.000 V 0.500 A CV ..." and so on.
std::string DescribeCommand(const supplylink::Frame& frame);
std::string DescribeReply(const supplylink::Frame& frame);

class TrafficLog {
public:
    TrafficLog(Clock::time_point start, LogSink sink);

    void Received(Clock::time_point when, const std::uint8_t* bytes, std::size_t length,
                  const std::string& summary);
    void Sent(Clock::time_point when, const std::uint8_t* bytes, std::size_t length,
              const std::string& summary);
    void Note(Clock::time_point when, const std::string& text);

private:
    void Emit(Clock::time_point when, const char* direction, const std::string& text);

    Clock::time_point start_;
    LogSink sink_;
    std::mutex mutex_;
};

} // namespace ln::sim

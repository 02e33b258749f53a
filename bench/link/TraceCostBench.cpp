// What the trace costs per event: off (the state every user runs in), and on
// with a handler that drops the lines, beside a loop that has no trace call at
// all. Off should not differ from the bare loop beyond the noise.
//
// Usage: link_trace_cost_bench [events]   (default 20000000)
#include "SupplyFrame.h"
#include "Trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace supplylink;

namespace {

volatile std::uint32_t gSink = 0;

// One "event": the work a call site does anyway (here: a checksum of a frame),
// with or without the trace's test in front of a line.
template <bool WithTrace> double NanosecondsPerEvent(const Frame& frame, long events) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < events; ++i) {
        gSink = gSink + Checksum(frame.data());
        if constexpr (WithTrace) {
            if (trace::On())
                trace::Bytes("rx", frame.data(), frame.size());
        }
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(events);
}

void Drop(void*, const char*) {}

} // namespace

int main(int argc, char** argv) {
    const long events = argc > 1 ? std::atol(argv[1]) : 20000000L;
    StatusFields status;
    status.Voltage = 12.0;
    const Frame frame = BuildStatusReply(0, status);

    trace::SetHandler(nullptr, nullptr);
    if (trace::On()) {
        std::fprintf(stderr, "unset SUPPLYLINK_DEBUG: this measures the trace while it is off\n");
        return 1;
    }
    double bare = 0, off = 0;
    // Alternated, best of five, so that a busy machine weighs on both alike.
    for (int round = 0; round < 5; ++round) {
        const double b = NanosecondsPerEvent<false>(frame, events);
        const double o = NanosecondsPerEvent<true>(frame, events);
        bare = round == 0 || b < bare ? b : bare;
        off = round == 0 || o < off ? o : off;
    }
    trace::SetHandler(&Drop, nullptr);
    const double on = NanosecondsPerEvent<true>(frame, events / 100);
    trace::SetHandler(nullptr, nullptr);

    std::printf("trace cost per event (a 26-byte frame), best of 5 x %ld events:\n", events);
    std::printf("  no trace call      %8.2f ns\n", bare);
    std::printf("  trace off          %8.2f ns   (+%.2f ns; goal: within the noise)\n", off,
                off - bare);
    std::printf("  trace on, dropped  %8.2f ns   (formatting the line)\n", on);
    return 0;
}

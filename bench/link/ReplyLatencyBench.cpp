// How long after the supply's last byte the host hears of a reply. The 100 ms of
// line silence that ends a block is the floor; what matters is the overhead on
// top of it (goal: median under 2 ms, 99th percentile under 10 ms). Also prints
// how long closing the port takes, since a close waits for both line threads.
//
// Usage: link_reply_latency_bench [replies]   (default 200)
#include "BenchSupply.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace std::chrono;
using namespace supplylink;

int main(int argc, char** argv) {
    const int replies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    ln::test::MappedPty pty(1);

    TSupplyLinkX link;
    link.SetMessageHook(
        [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
    link.SetCommPort(1);
    if (!link.PortFound()) {
        std::fprintf(stderr, "COM1 (%s) did not pass the probe\n", pty.SlavePath().c_str());
        return 1;
    }
    link.SetCommStart();

    std::mutex mutex;
    std::vector<steady_clock::time_point> lastByte;
    std::vector<steady_clock::time_point> reported;
    link.SetReportHandler([&] {
        if (link.GetPowerNewDataFlag() == rplCtrlResult)
            reported.push_back(steady_clock::now());
    });

    std::thread supply([&] {
        const Frame reply = BuildResultReply(0, resOperationCorrect);
        for (int i = 0; i < replies; ++i) {
            // Well over the silence rule, staggered so that ticks and replies drift.
            std::this_thread::sleep_for(milliseconds(130 + (i * 7) % 40));
            ln::test::WriteAll(pty.MasterFd(), reply.data(), reply.size());
            std::lock_guard<std::mutex> lock(mutex);
            lastByte.push_back(steady_clock::now());
        }
    });
    const auto deadline = steady_clock::now() + milliseconds(replies * 180 + 1000);
    while (steady_clock::now() < deadline && static_cast<int>(reported.size()) < replies)
        linkbench::PumpUntil(link, std::min(deadline, steady_clock::now() + milliseconds(50)));
    supply.join();

    std::vector<double> overheadMs;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::size_t n = std::min(lastByte.size(), reported.size());
        for (std::size_t i = 0; i < n; ++i)
            overheadMs.push_back(duration<double, std::milli>(reported[i] - lastByte[i]).count() -
                                 100.0);
    }
    std::printf("reply latency over the 100 ms silence floor, %zu of %d replies:\n",
                overheadMs.size(), replies);
    std::printf("  median %.3f ms   p99 %.3f ms   max %.3f ms   (goal: median < 2, p99 < 10)\n",
                linkbench::Percentile(overheadMs, 0.5), linkbench::Percentile(overheadMs, 0.99),
                linkbench::Percentile(overheadMs, 1.0));

    std::vector<double> closeMs;
    for (int i = 0; i < 20; ++i) {
        link.SetCommStart(); // closes and reopens
        const auto start = steady_clock::now();
        link.SetCommStop();
        closeMs.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
    }
    std::printf("closing the port (both line threads stopped), 20 closes:\n");
    std::printf("  median %.3f ms   max %.3f ms\n", linkbench::Percentile(closeMs, 0.5),
                linkbench::Percentile(closeMs, 1.0));
    return 0;
}

// What recording readings costs the polling loop: the panel polls the
// simulated supply (in-process, through the real link library) for a while
// without and then with the reading recorder, and the loop thread's CPU time
// is compared.
// Usage: recording_bench [seconds per phase, default 20]
#include "core/Loop.h"
#include "core/SupplyLinkClient.h"
#include "panel/HeadlessPanel.h"
#include "panel/ReadingRecorder.h"
#include "sim/SupplySimulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread, in seconds: the loop's own work, without
// the simulator's and the link's threads.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The whole process: the loop, the link's and the simulator's threads.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Phase {
    double cpuSeconds = 0;
    int statuses = 0;
    double processCpuSeconds = 0;
};

class Counter : public ln::IPanelListener {
public:
    void StatusShown(double, double) override { ++statuses; }
    int statuses = 0;
};

Phase Poll(ln::core::Loop& loop, ln::HeadlessPanel& panel, int seconds) {
    Counter counter;
    panel.Model().AddListener(&counter);
    const double cpu = ThreadCpuSeconds();
    const double processCpu = ProcessCpuSeconds();
    loop.RunUntil([] { return false; }, Clock::now() + std::chrono::seconds(seconds));
    Phase phase{ThreadCpuSeconds() - cpu, counter.statuses, ProcessCpuSeconds() - processCpu};
    panel.Model().RemoveListener(&counter);
    return phase;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    char pattern[] = "/tmp/recording-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string file = folder + "/readings.csv";

    ln::sim::SimulatorOptions options;
    options.Model = "4305A";
    options.StartUnderPcControl = true;
    auto sim = ln::sim::SupplySimulator::Open(options);
    for (int port = 1; port <= 10; ++port)
        setenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str(),
               port == 1 ? sim->SlavePath().c_str() : "", 1);

    ln::core::Loop loop;
    ln::core::SupplyLinkClient link;
    loop.WatchReadable(link.EventFd(), [&link] { link.Dispatch(); });
    ln::HeadlessPanel panel(loop, link);
    panel.Start(ln::TConfigRecord{});
    if (!loop.RunUntil([&] { return panel.Model().SwitchOn(ln::SwitchId::Ctrl); },
                       Clock::now() + std::chrono::seconds(10))) {
        std::fprintf(stderr, "the supply was not found\n");
        return 1;
    }

    const Phase plain = Poll(loop, panel, seconds);
    ln::ReadingRecorder recorder(panel.Model());
    recorder.Start(file);
    const Phase recording = Poll(loop, panel, seconds);
    recorder.Stop();

    std::printf("polling loop, %d s per phase\n", seconds);
    std::printf("  without recording: %6.3f s CPU, %4d status replies, %7.1f us CPU per reply\n",
                plain.cpuSeconds, plain.statuses, 1e6 * plain.cpuSeconds / plain.statuses);
    std::printf("  with recording:    %6.3f s CPU, %4d status replies, %7.1f us CPU per reply, "
                "%lld rows\n",
                recording.cpuSeconds, recording.statuses,
                1e6 * recording.cpuSeconds / recording.statuses,
                static_cast<long long>(recorder.Rows()));
    std::printf("  CPU share of the loop thread: %.3f %% without, %.3f %% with recording\n",
                100 * plain.cpuSeconds / seconds, 100 * recording.cpuSeconds / seconds);
    std::printf("  CPU share of the whole process (simulator included): %.3f %% without, "
                "%.3f %% with recording\n",
                100 * plain.processCpuSeconds / seconds,
                100 * recording.processCpuSeconds / seconds);

    std::system(("rm -rf " + folder).c_str());
    return 0;
}

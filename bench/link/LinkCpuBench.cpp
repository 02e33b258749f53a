// CPU time the control spends while a host polls a supply for status five times
// a second (goal: under 0.5 % of one core). The supply runs in a child process
// so that only the control's threads are counted.
//
// Usage: link_cpu_bench [seconds]   (default 20)
#include "BenchSupply.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono;
using namespace supplylink;

namespace {

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

[[noreturn]] void RunSupply(int master) {
    StatusFields status;
    status.Voltage = 12.0;
    status.Current = 0.5;
    status.State = 0x85;
    Frame request{};
    while (ln::test::ReadExactly(master, request.data(), request.size())) {
        if (request[2] != cmdReadStatus)
            continue;
        status.Voltage += 0.001;
        const Frame reply = BuildStatusReply(request[1], status);
        if (!ln::test::WriteAll(master, reply.data(), reply.size()))
            break;
    }
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    ln::test::MappedPty pty(1);
    const pid_t child = ::fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        pty.CloseSlave();
        RunSupply(pty.MasterFd());
    }
    pty.CloseMaster();

    int statusReplies = 0;
    {
        TSupplyLinkX link;
        link.SetReportHandler([&] {
            if (link.GetPowerNewDataFlag() == cmdReadStatus)
                ++statusReplies;
        });
        link.SetCommPort(1);
        link.SetCommStart();

        const double cpuStart = CpuSeconds();
        const auto start = steady_clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        for (auto tick = start; tick < end; tick += milliseconds(200)) {
            link.SetPowerReadOutputData();
            linkbench::PumpUntil(link, tick + milliseconds(200));
        }
        const double cpu = CpuSeconds() - cpuStart;
        const double wall = duration<double>(steady_clock::now() - start).count();
        std::printf("control CPU while polling status 5 times a second for %.1f s:\n", wall);
        std::printf("  %.3f s CPU = %.3f %% of one core   (%d status replies; goal: < 0.5 %%)\n",
                    cpu, 100.0 * cpu / wall, statusReplies);
        link.SetCommStop();
    }
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return 0;
}

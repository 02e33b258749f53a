// The front panel polling the simulated supply: the program's CPU use and peak
// resident memory over a run, its start-up milestones, and how soon the first
// model request reaches the line, both after process start and after the first
// poll tick is due (the poll timer's start plus one interval).
// Usage: panel_polling_bench [seconds, default 30]
#include "support/ChildProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using ln::bench::Spawn;
using ln::bench::Stop;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// User plus system time of a process, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long PeakResidentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Milliseconds after the simulator's start of the first request with this code.
long FirstRequestMs(const std::string& log, const std::string& code) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        long ms = 0;
        std::string dir, start, address, c;
        if (f >> ms >> dir >> start >> address >> c && dir == "RX" && c == code)
            return ms;
    }
    return -1;
}

// The program's start-up milestones (event -> steady-clock ms), which it writes
// to stderr when LN4300_STARTUP_TRACE is set.
std::map<std::string, double> StartupEvents(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::map<std::string, double> events;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string tag, event;
        double ms = 0;
        if (f >> tag >> event >> ms && tag == "LN4300-startup")
            events.emplace(event, ms);
    }
    return events;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    char pattern[] = "/tmp/panel-bench-XXXXXX";
    const fs::path work = mkdtemp(pattern);
    for (const fs::directory_entry& e : fs::directory_iterator(LN_SHIPPED_DIR)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".a" && ext != ".cmake" && ext != "")
            fs::copy_file(e.path(), work / e.path().filename());
    }
    const std::string log = (work / "traffic.log").string();

    pid_t xvfb = -1;
    if (std::getenv("DISPLAY") == nullptr)
        xvfb = ln::bench::StartXvfb();

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    const Clock::time_point simStart = Clock::now();
    const pid_t sim = Spawn({LN_SIM_PROGRAM, "--model", "4305A", "--pc-control", "--log", log},
                            {/*stdin*/ -1, /*stdout*/ pipeFds[1]});
    close(pipeFds[1]);
    FILE* simOut = fdopen(pipeFds[0], "r");
    char pty[256] = {};
    if (sim <= 0 || simOut == nullptr || fgets(pty, sizeof pty, simOut) == nullptr) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    pty[std::string(pty).find_last_not_of("\r\n") + 1] = '\0';
    setenv("SUPPLYLINK_COM1", pty, 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    fs::current_path(work);
    const std::string traceFile = (work / "startup.trace").string();
    const int traceFd = open(traceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    setenv("LN4300_STARTUP_TRACE", "1", 1);
    const Clock::time_point appStart = Clock::now();
    const pid_t app = Spawn({LN_PANEL_PROGRAM, "--workdir", work.string()},
                            {/*stdin*/ -1, /*stdout*/ -1, /*stderr*/ traceFd});
    close(traceFd);
    if (app <= 0) {
        std::fprintf(stderr, "the program did not start\n");
        Stop(sim);
        return 1;
    }

    // Start-up costs are not polling costs: measure the steady state separately.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpuAfterStart = CpuSeconds(app);
    const Clock::time_point steadyFrom = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpuEnd = CpuSeconds(app);
    const double steadySeconds = Ms(Clock::now() - steadyFrom) / 1000.0;
    const long peakKb = PeakResidentKb(app);
    Stop(app);
    Stop(sim);
    if (xvfb > 0)
        Stop(xvfb);

    const long modelMs = FirstRequestMs(log, "31");
    const long statusCount = [&] {
        std::ifstream in(log);
        std::string line;
        long count = 0;
        while (std::getline(in, line))
            if (line.find(" RX AA ") != std::string::npos && line.find(" 26 ") != std::string::npos)
                ++count;
        return count;
    }();
    const double appOffsetMs = Ms(appStart - simStart);
    // steady_clock is CLOCK_MONOTONIC here, the clock of the program's trace.
    const double appStartMs = Ms(appStart.time_since_epoch());
    const std::map<std::string, double> events = StartupEvents(traceFile);
    const auto sinceStart = [&](const char* event) {
        const auto found = events.find(event);
        return found == events.end() ? -1.0 : found->second - appStartMs;
    };
    constexpr double kPollIntervalMs = 200;
    const double timerStartMs = sinceStart("poll-timer-started");

    std::printf("front panel polling the simulated supply (%d s, Xvfb)\n", seconds);
    std::printf("  CPU, steady polling      %.2f %% of one core  (goal < 1 %%)\n",
                100.0 * (cpuEnd - cpuAfterStart) / steadySeconds);
    std::printf("  CPU, start-up (first 3 s) %.2f s\n", cpuAfterStart);
    std::printf("  peak resident memory     %.1f MB  (goal < 60 MB)\n", peakKb / 1024.0);
    std::printf("  start-up, ms after process start:\n");
    for (const char* event : {"entry", "application", "splash-shown", "poll-timer-started",
                              "windows-created", "windows-shown", "loop", "first-tick"})
        std::printf("    %-20s %6.0f\n", event, sinceStart(event));
    if (timerStartMs >= 0)
        std::printf("  first tick due           %.0f ms after process start\n",
                    timerStartMs + kPollIntervalMs);
    if (modelMs >= 0) {
        const double requestMs = double(modelMs) - appOffsetMs;
        std::printf("  first model request      %.0f ms after process start\n", requestMs);
        if (timerStartMs >= 0)
            std::printf("                           %.0f ms after the first tick was due"
                        "  (goal < 500 ms)\n",
                        requestMs - timerStartMs - kPollIntervalMs);
    } else {
        std::printf("  first model request      none seen\n");
    }
    std::printf("  status requests          %ld\n", statusCount);
    fs::current_path("/");
    fs::remove_all(work);
    return 0;
}

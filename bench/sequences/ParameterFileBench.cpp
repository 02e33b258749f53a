// Saving and loading a parameter file with 100,000 program steps and 100,000
// GO/NG steps: time of each (goal: under 50 ms) and the process's peak memory.
// Usage: parameter_file_bench [folder] (default: the system's temporary folder)
#include "sequences/ParameterFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of this process (user + system), ms: what the work itself
// costs, apart from waiting for the disk or for a busy machine.
double CpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    constexpr int kSteps = 100000;
    constexpr int kRounds = 5;
    const std::filesystem::path folder =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    const std::string name = (folder / "bench-parameters.Par").string();

    ln::TParameterSet set;
    set.ProgramSteps.resize(kSteps);
    set.GoNgSteps.resize(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        set.ProgramSteps[i] = {i * 0.001, 1.5, 2.0, ln::kStepUnitSec, {}};
        set.GoNgSteps[i].Preset = i * 0.001;
        set.GoNgSteps[i].UpperCurrent = 1.2;
        set.GoNgSteps[i].LowerCurrent = 0.8;
        set.GoNgSteps[i].Delay = 1.0;
    }
    for (int k = 0; k < ln::kHotKeyCount; ++k)
        set.HotKeyCaptions[k] = "12.00V/1.50A";
    const double peakBefore = PeakMegabytes();

    std::vector<double> saves, loads, saveCpu, loadCpu;
    std::size_t loaded = 0;
    for (int round = 0; round < kRounds; ++round) {
        const double c0 = CpuMilliseconds();
        const auto t0 = Clock::now();
        ln::SaveParameterFile(name, set, 1252);
        const auto t1 = Clock::now();
        const double c1 = CpuMilliseconds();
        const ln::TParameterSet back = ln::LoadParameterFile(name, 1252);
        const auto t2 = Clock::now();
        const double c2 = CpuMilliseconds();
        saveCpu.push_back(c1 - c0);
        loadCpu.push_back(c2 - c1);
        loaded = back.ProgramSteps.size() + back.GoNgSteps.size();
        saves.push_back(Milliseconds(t1 - t0));
        loads.push_back(Milliseconds(t2 - t1));
    }
    const auto size = std::filesystem::file_size(name);
    std::filesystem::remove(name);
    std::sort(saves.begin(), saves.end());
    std::sort(loads.begin(), loads.end());
    std::sort(saveCpu.begin(), saveCpu.end());
    std::sort(loadCpu.begin(), loadCpu.end());

    std::printf("parameter file, %d program + %d GO/NG steps (%.1f MB), %d rounds, in %s\n", kSteps,
                kSteps, static_cast<double>(size) / 1e6, kRounds, folder.c_str());
    std::printf("  save (temp file, flush to disk, rename)  median %.1f ms, worst %.1f ms,"
                " processor %.1f ms  (goal < 50 ms)\n",
                saves[kRounds / 2], saves.back(), saveCpu[kRounds / 2]);
    std::printf("  load                                     median %.1f ms, worst %.1f ms,"
                " processor %.1f ms  (goal < 50 ms)\n",
                loads[kRounds / 2], loads.back(), loadCpu[kRounds / 2]);
    std::printf("  steps read back                          %zu\n", loaded);
    std::printf("  peak resident memory                     %.1f MB (%.1f MB with the lists "
                "alone)\n",
                PeakMegabytes(), peakBefore);
    return 0;
}

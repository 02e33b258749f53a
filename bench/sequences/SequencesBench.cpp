// Figures for the step grids and the sweep plan: rebuild, sync and one list
// edit on lists of 10,000 steps, and building a sweep plan of 1,000,000 points.
// Goals: each grid operation under 100 ms, the sweep plan under 50 ms.
#include "sequences/GoNgTest.h"
#include "sequences/GridEditing.h"
#include "sequences/ProgramList.h"
#include "sequences/ScanVoltage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace ln;

class IdleHost : public ISequenceHost {
public:
    double VoltageLimit() const override { return 60; }
    double CurrentLimit() const override { return 5; }
    int DisplayDecimals() const override { return 2; }
    double MeasuredCurrent() const override { return 0; }
    bool PcControlGuard() override { return true; }
    void SendBatch(std::int32_t, const std::function<void(ISupplyLinkHost&)>&) override {}
    void SetFrontPanelEnabled(bool) override {}
    void ShowMessage(const std::string&) override {}
};

class IdleTimer : public ISequenceTimer {
public:
    void SetInterval(std::int32_t ms) override { interval_ = ms; }
    std::int32_t Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

private:
    std::int32_t interval_ = 1000;
    bool enabled_ = false;
};

// Best of several runs, in milliseconds; setup runs before each timed run.
double BestMs(const std::function<void()>& setup, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < 7; ++i) {
        setup();
        const auto start = std::chrono::steady_clock::now();
        run();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

void Report(const char* what, double ms, double goalMs) {
    std::printf("%-44s %9.2f ms  (goal < %.0f ms)%s\n", what, ms, goalMs,
                ms < goalMs ? "" : "  ** over goal **");
}

template <typename List, typename Step>
void BenchList(const char* name, List& list, std::vector<Step>& steps,
               const std::vector<Step>& original) {
    char label[96];
    const auto reset = [&] {
        steps = original;
        list.Rebuild();
    };
    std::snprintf(label, sizeof label, "%s: rebuild %zu steps", name, original.size());
    Report(label, BestMs([&] { steps = original; }, [&] { list.Rebuild(); }), 100);
    std::snprintf(label, sizeof label, "%s: sync %zu steps", name, original.size());
    Report(label, BestMs(reset, [&] { list.Sync(); }), 100);
    std::snprintf(label, sizeof label, "%s: insert a step in the middle", name);
    Report(label,
           BestMs(
               [&] {
                   reset();
                   list.Grid().SetCurrentRow(static_cast<int>(original.size() / 2));
               },
               [&] { InsertStep(list); }),
           100);
    std::snprintf(label, sizeof label, "%s: delete a step in the middle", name);
    Report(label,
           BestMs(
               [&] {
                   reset();
                   list.Grid().SetCurrentRow(static_cast<int>(original.size() / 2));
               },
               [&] { DeleteStep(list); }),
           100);
}

} // namespace

int main() {
    constexpr int kSteps = 10000;
    IdleHost host;
    IdleTimer timer;

    std::vector<TProgramStep> programSteps;
    ProgramList program(host, timer, programSteps);
    std::vector<TProgramStep> programOriginal(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        programOriginal[i].StepVoltage = (i % 600) * 0.05;
        programOriginal[i].StepCurrent = (i % 50) * 0.1 + 0.013;
        programOriginal[i].StepTime = 1 + i % 7;
        programOriginal[i].StepUnit = static_cast<std::uint8_t>(i % 3);
    }
    BenchList("program list", program, programSteps, programOriginal);

    std::vector<TGoNgStep> goNgSteps;
    GoNgTest goNg(host, timer, goNgSteps);
    std::vector<TGoNgStep> goNgOriginal(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        goNgOriginal[i].Preset = (i % 600) * 0.05;
        goNgOriginal[i].UpperCurrent = 1.2 + (i % 10) * 0.01;
        goNgOriginal[i].LowerCurrent = 0.8;
        goNgOriginal[i].Delay = 1.5;
    }
    BenchList("GO/NG list", goNg, goNgSteps, goNgOriginal);

    TScanVoltage scan;
    Report("sweep plan of 1,000,000 points",
           BestMs(
               [&] {
                   scan = TScanVoltage();
                   scan.Start = 0;
                   scan.Stop = 49.99995;
                   scan.Step = 0.00005;
               },
               [&] { scan.BuildPoints(); }),
           50);
    std::printf("(the plan has %d points)\n", scan.PointCount);
    return 0;
}

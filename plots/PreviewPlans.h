// The staircases the two preview windows draw, computed from the planned test
// alone: the voltage sweep's four settings and the program list's steps.
#pragma once

#include "plots/PointStore.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace ln {

struct SweepSettings {
    double Start = 0; // V
    double Stop = 0;  // V
    double Step = 0;  // V; 0 is taken as 1
    double Delay = 0; // s
};

struct SweepPreview {
    std::vector<ChartPoint> Points;
    double TimeSpan = 0; // seconds the time axis shows
    double StepUsed = 0; // the sweep's step after a 0 became 1; the caller stores it back
};

// A plan with more points than a chart can sensibly hold.
class PreviewTooLargeError : public std::length_error {
public:
    explicit PreviewTooLargeError(double points);
};

// The sweep preview holds at most this many points; a step of a few microvolts
// over a wide range would otherwise ask for billions.
constexpr std::size_t kMaxSweepPreviewPoints = 1'000'000;

SweepPreview BuildSweepPreview(const SweepSettings& sweep);

// One program step as the preview needs it. Units: 0 seconds, 1 minutes, 2 hours.
struct ProgramStepPlan {
    double Voltage = 0;
    double Current = 0;
    double Time = 0;
    int Unit = 0;
};

struct ProgramPreview {
    std::vector<ChartPoint> Voltage;
    std::vector<ChartPoint> Current;
};

// A step's duration in whole seconds (half to even); an unknown unit lasts 0 s.
double ProgramStepSeconds(const ProgramStepPlan& step);

ProgramPreview BuildProgramPreview(const std::vector<ProgramStepPlan>& steps);

} // namespace ln

#include "plots/PreviewPlans.h"

#include "common/Rounding.h"

#include <cmath>
#include <string>

namespace ln {

PreviewTooLargeError::PreviewTooLargeError(double points)
    : std::length_error("The plan has too many points to plot (" +
                        std::to_string(static_cast<long long>(std::min(points, 9e18))) +
                        "); at most " + std::to_string(kMaxSweepPreviewPoints) + " can be shown.") {
}

SweepPreview BuildSweepPreview(const SweepSettings& sweep) {
    SweepPreview preview;
    preview.StepUsed = sweep.Step == 0 ? 1.0 : sweep.Step;
    const double quotient = (sweep.Stop - sweep.Start) / preview.StepUsed;
    // Checked before rounding: a quotient past the integer range would saturate.
    if (!std::isfinite(quotient) || std::fabs(quotient) + 2 > double(kMaxSweepPreviewPoints))
        throw PreviewTooLargeError(std::fabs(quotient) + 2);
    const std::int64_t k = RoundHalfEven(quotient);
    const std::int64_t n = k < 0 ? -k : k;
    preview.TimeSpan = 6.0 * double(n);
    const double working = k >= 0 ? preview.StepUsed : -preview.StepUsed;

    preview.Points.reserve(static_cast<std::size_t>(n) + 2);
    for (std::int64_t i = 0; i <= n; ++i)
        preview.Points.push_back({double(i) * sweep.Delay, sweep.Start + double(i) * working});
    preview.Points.push_back({double(n + 1) * sweep.Delay, sweep.Stop});
    return preview;
}

double ProgramStepSeconds(const ProgramStepPlan& step) {
    double factor = 0;
    switch (step.Unit) {
    case 0:
        factor = 1;
        break;
    case 1:
        factor = 60;
        break;
    case 2:
        factor = 3600;
        break;
    default:
        return 0;
    }
    return double(RoundHalfEven(step.Time * factor));
}

ProgramPreview BuildProgramPreview(const std::vector<ProgramStepPlan>& steps) {
    ProgramPreview preview;
    preview.Voltage.reserve(steps.size() + 2);
    preview.Current.reserve(steps.size() + 2);
    preview.Voltage.push_back({0, 0});
    preview.Current.push_back({0, 0});
    double t = 0;
    for (const ProgramStepPlan& step : steps) {
        preview.Voltage.push_back({t, step.Voltage});
        preview.Current.push_back({t, step.Current});
        t += ProgramStepSeconds(step);
    }
    // With no steps there is no last step to close on: the two (0, 0) points stay alone.
    if (!steps.empty()) {
        preview.Voltage.push_back({t, steps.back().Voltage});
        preview.Current.push_back({t, steps.back().Current});
    }
    return preview;
}

} // namespace ln

#include "sequences/ScanVoltage.h"

#include "common/NumberText.h"
#include "common/Rounding.h"

#include <cmath>

namespace ln {

SweepTooLongError::SweepTooLongError(double points)
    : std::runtime_error("The sweep would have " + FloatToText(points) + " points; at most " +
                         std::to_string(TScanVoltage::kMaxPoints) +
                         " are possible. Choose a larger step.") {}

double SweepStepCount(double start, double stop, double step) {
    // A zero step over a non-empty span saturates, which no plan can hold.
    return static_cast<double>(RoundHalfEven((stop - start) / step));
}

std::int32_t TScanVoltage::BuildPoints() {
    const double steps = std::fabs(SweepStepCount(Start, Stop, Step));
    if (!(steps + 1 <= kMaxPoints))
        throw SweepTooLongError(steps + 1);
    const auto count = static_cast<std::int32_t>(steps) + 1;
    // The points always run from start towards stop, whatever sign the step had
    // (a parameter file may hold a negative step), as the sweep preview draws them.
    Step = Stop >= Start ? std::fabs(Step) : -std::fabs(Step);
    Points.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        Points[static_cast<std::size_t>(i)] = Start + i * Step;
    Points.back() = Stop;
    PointCount = count;
    return PointCount;
}

} // namespace ln

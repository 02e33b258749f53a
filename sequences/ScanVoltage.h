// The voltage sweep's plan: the set-points from a start value to a stop value in
// equal steps. The sweep rebuilds it on every tick and the sweep preview draws it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ln {

// A plan longer than the program is willing to hold in memory.
class SweepTooLongError : public std::runtime_error {
public:
    explicit SweepTooLongError(double points);
};

class TScanVoltage {
public:
    // Ten million set-points are 80 MB and, at the 1 s minimum delay, more than
    // 115 days of sweeping; a plan beyond that is a typing slip, not a test.
    static constexpr std::int32_t kMaxPoints = 10'000'000;

    double Start = 0;
    double Step = 0;
    double Stop = 0;
    std::vector<double> Points;
    std::int32_t PointCount = 0;

    // Fills Points from Start, Step and Stop and returns PointCount. Step keeps
    // the direction it was given towards Stop. Throws SweepTooLongError (and
    // leaves the plan as it was) when the span holds more than kMaxPoints.
    std::int32_t BuildPoints();
};

// Number of steps between start and stop, (stop - start) / step taken to the
// nearest integer, halves to even; the plan has |n| + 1 points.
double SweepStepCount(double start, double stop, double step);

} // namespace ln

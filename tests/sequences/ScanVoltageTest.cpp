#include "sequences/ScanVoltage.h"

#include <gtest/gtest.h>

#include <vector>

namespace ln {
namespace {

struct PlanCase {
    const char* name;
    double start, stop, step;
    std::vector<double> points;
    double stepAfter;
};

TEST(ScanVoltage, BuildsThePlanFromStartTowardsStop) {
    const PlanCase cases[] = {
        {"divides unevenly, ends on stop", 0, 10, 3, {0, 3, 6, 10}, 3},
        {"2.5 steps round to even 2", 0, 10, 4, {0, 4, 10}, 4},
        {"3.5 steps round to even 4", 0, 14, 4, {0, 4, 8, 12, 14}, 4},
        {"descending flips the step", 10, 0, 3, {10, 7, 4, 0}, -3},
        {"start equals stop", 5, 5, 1, {5}, 1},
        {"negative step from a file still runs towards stop", 0, 10, -3, {0, 3, 6, 10}, 3},
        {"step larger than the span", 0, 1, 5, {1}, 5},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScanVoltage scan;
        scan.Start = c.start;
        scan.Stop = c.stop;
        scan.Step = c.step;
        EXPECT_EQ(scan.BuildPoints(), static_cast<std::int32_t>(c.points.size()));
        EXPECT_EQ(scan.PointCount, static_cast<std::int32_t>(c.points.size()));
        EXPECT_EQ(scan.Points, c.points);
        EXPECT_EQ(scan.Step, c.stepAfter);
    }
}

TEST(ScanVoltage, AnImpossiblyLongPlanIsRefusedAndTheOldPlanStays) {
    TScanVoltage scan;
    scan.Start = 0;
    scan.Stop = 2;
    scan.Step = 1;
    scan.BuildPoints();
    for (double step : {1e-9, 0.0}) {
        scan.Step = step;
        scan.Stop = 1000;
        EXPECT_THROW(scan.BuildPoints(), SweepTooLongError);
        EXPECT_EQ(scan.PointCount, 3);
        EXPECT_EQ(scan.Points, (std::vector<double>{0, 1, 2}));
    }
}

} // namespace
} // namespace ln

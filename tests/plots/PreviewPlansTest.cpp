#include "plots/PreviewPlans.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

using Points = std::vector<std::pair<double, double>>;

Points Pairs(const std::vector<ChartPoint>& points) {
    Points out;
    for (const ChartPoint& p : points)
        out.emplace_back(p.Time, p.Value);
    return out;
}

TEST(SweepPreviewTest, Staircases) {
    struct Case {
        const char* what;
        SweepSettings sweep;
        Points points;
        double span;
        double step;
    };
    const Case cases[] = {
        {"rising, closing point one delay after the last",
         {0, 10, 2, 1},
         {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}, {6, 10}},
         30,
         2},
        {"falling: the working step turns negative",
         {10, 0, 2, 1},
         {{0, 10}, {1, 8}, {2, 6}, {3, 4}, {4, 2}, {5, 0}, {6, 0}},
         30,
         2},
        {"2.5 steps round to 2 and the close jumps to the stop",
         {0, 5, 2, 1},
         {{0, 0}, {1, 2}, {2, 4}, {3, 5}},
         12,
         2},
        {"step 0 is taken as 1", {0, 2, 0, 3}, {{0, 0}, {3, 1}, {6, 2}, {9, 2}}, 12, 1},
        {"start equal to stop", {4, 4, 1, 2}, {{0, 4}, {2, 4}}, 0, 1},
        {"a negative step still runs from start to stop",
         {0, 4, -2, 1},
         {{0, 0}, {1, 2}, {2, 4}, {3, 4}},
         12,
         -2},
    };
    for (const Case& c : cases) {
        const SweepPreview preview = BuildSweepPreview(c.sweep);
        EXPECT_EQ(Pairs(preview.Points), c.points) << c.what;
        EXPECT_EQ(preview.TimeSpan, c.span) << c.what;
        EXPECT_EQ(preview.StepUsed, c.step) << c.what;
    }
}

TEST(SweepPreviewTest, AStepTooFineForAChartIsRefusedNotAllocated) {
    EXPECT_THROW(BuildSweepPreview({0, 100, 1e-9, 1}), PreviewTooLargeError);
    EXPECT_THROW(BuildSweepPreview({0, 1e300, 1e-300, 1}), PreviewTooLargeError);
    EXPECT_NO_THROW(BuildSweepPreview({0, 100, 2e-4, 1}));
}

TEST(ProgramPreviewTest, Staircases) {
    struct Case {
        const char* what;
        std::vector<ProgramStepPlan> steps;
        Points voltage;
        Points current;
    };
    const Case cases[] = {
        {"90 s then 1.5 min closes at 180",
         {{5, 1, 90, 0}, {12, 2, 1.5, 1}},
         {{0, 0}, {0, 5}, {90, 12}, {180, 12}},
         {{0, 0}, {0, 1}, {90, 2}, {180, 2}}},
        {"hours, halves to even, unknown units last nothing",
         {{1, 0.1, 0.5, 2}, {2, 0.2, 2.5, 0}, {3, 0.3, 7, 9}, {4, 0.4, 1, 0}},
         {{0, 0}, {0, 1}, {1800, 2}, {1802, 3}, {1802, 4}, {1803, 4}},
         {{0, 0}, {0, 0.1}, {1800, 0.2}, {1802, 0.3}, {1802, 0.4}, {1803, 0.4}}},
        {"an empty list shows only the two (0, 0) points", {}, {{0, 0}}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        const ProgramPreview preview = BuildProgramPreview(c.steps);
        EXPECT_EQ(Pairs(preview.Voltage), c.voltage) << c.what;
        EXPECT_EQ(Pairs(preview.Current), c.current) << c.what;
    }
}

} // namespace
} // namespace ln

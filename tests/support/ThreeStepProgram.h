// The program list both end-to-end runs (in the window and without one) give the
// simulated supply, and what the supply must then have received: the same run
// and the same figures, so the two front ends are held to one behaviour.
#pragma once

#include "ProgramStep.h"
#include "SimTraffic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ln::test {

// Steps at 1 s, 2 s and 4 s; the run ends at 5 s.
inline std::vector<TProgramStep> ThreeStepProgram() {
    return {Step(5, 1, 1), Step(10, 0.5, 2), Step(2.5, 1.5, 1)};
}

// Each step's set-points reached the supply, in order, each held for its time.
inline void ExpectThreeStepProgramOnLine(const std::vector<std::string>& trafficLines) {
    const std::vector<PresetOnLine> presets = PresetsReceived(trafficLines);
    std::vector<std::string> order;
    for (const PresetOnLine& p : presets)
        order.push_back(p.what);
    EXPECT_EQ(order,
              (std::vector<std::string>{"voltage preset 5.000 V", "current preset 1.000 A",
                                        "voltage preset 10.000 V", "current preset 0.500 A",
                                        "voltage preset 2.500 V", "current preset 1.500 A"}));
    if (presets.size() == 6) {
        EXPECT_NEAR(presets[2].timeMs - presets[0].timeMs, 1000, 350);
        EXPECT_NEAR(presets[4].timeMs - presets[2].timeMs, 2000, 350);
    }
}

} // namespace ln::test

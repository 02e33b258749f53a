// A program step as the grid would hold it, for tests that build program lists.
#pragma once

#include "sequences/StepRecords.h"

#include <cstdint>

namespace ln::test {

inline TProgramStep Step(double volts, double amps, double time, std::uint8_t unit = kStepUnitSec) {
    TProgramStep step;
    step.StepVoltage = volts;
    step.StepCurrent = amps;
    step.StepTime = time;
    step.StepUnit = unit;
    return step;
}

} // namespace ln::test

#include "sequences/GoNgJudgement.h"

#include <cfloat>

namespace ln {

static_assert(LDBL_MANT_DIG == 64, "the judgement needs the 64-bit-mantissa extended type");

bool CurrentWithinLimits(double lower, double upper, double reading) {
    constexpr long double kTolerance = 0.01L;
    const long double low = static_cast<long double>(lower) - kTolerance;
    const long double high = static_cast<long double>(upper) + kTolerance;
    const long double value = reading;
    return low <= value && value <= high;
}

} // namespace ln

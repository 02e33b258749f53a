#include "plots/FittingScaleEngine.h"

#include <algorithm>

namespace ln {

QwtScaleDiv FittingScaleEngine::divideScale(double x1, double x2, int maxMajorSteps,
                                            int maxMinorSteps, double stepSize) const {
    if (stepSize != 0.0)
        return QwtLinearScaleEngine::divideScale(x1, x2, maxMajorSteps, maxMinorSteps, stepSize);
    // Qwt rounds the step up to a round one, so the tick count for a given number
    // of steps is known only by trying: the most steps whose ticks still fit.
    for (int steps = std::min(maxMajorSteps, mostLabels_); steps > 1; --steps) {
        const QwtScaleDiv div =
            QwtLinearScaleEngine::divideScale(x1, x2, steps, maxMinorSteps, 0.0);
        if (int(div.ticks(QwtScaleDiv::MajorTick).size()) <= mostLabels_)
            return div;
    }
    return QwtLinearScaleEngine::divideScale(x1, x2, 1, maxMinorSteps, 0.0);
}

} // namespace ln

// A linear scale engine that gives an axis as many labelled ticks as its length
// holds apart, up to eight, on round steps (1, 2 or 5 times a power of ten).
#pragma once

#include <qwt_scale_engine.h>

namespace ln {

class FittingScaleEngine : public QwtLinearScaleEngine {
public:
    // The most labels the axis has room for; set as the chart is resized.
    void SetMostLabels(int labels) { mostLabels_ = labels; }
    int MostLabels() const { return mostLabels_; }

    QwtScaleDiv divideScale(double x1, double x2, int maxMajorSteps, int maxMinorSteps,
                            double stepSize = 0.0) const override;

private:
    int mostLabels_ = 8;
};

} // namespace ln

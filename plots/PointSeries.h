// Lets a Qwt curve draw straight from a channel's point store, so a reading is
// stored once and never copied into the curve.
#pragma once

#include "plots/PointStore.h"

#include <qwt_series_data.h>

namespace ln {

class PointSeries : public QwtSeriesData<QPointF> {
public:
    explicit PointSeries(const PointStore& points) : points_(points) {}

    size_t size() const override { return points_.Size(); }
    QPointF sample(size_t i) const override {
        const ChartPoint& p = points_[i];
        return {p.Time, p.Value};
    }
    // Asked for only by auto-scaling axes and item culling; cached per change.
    QRectF boundingRect() const override;

private:
    const PointStore& points_;
    mutable std::size_t cachedRevision_ = static_cast<std::size_t>(-1);
};

} // namespace ln

#include "plots/PointSeries.h"

namespace ln {

QRectF PointSeries::boundingRect() const {
    if (cachedRevision_ != points_.Revision()) {
        cachedRevision_ = points_.Revision();
        d_boundingRect = qwtBoundingRect(*this);
    }
    return d_boundingRect;
}

} // namespace ln

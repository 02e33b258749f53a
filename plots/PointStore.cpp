#include "plots/PointStore.h"

#include "common/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ln {

PointStore::PointStore(std::size_t ringSize) : ringSize_(std::min(ringSize, kMaxRingSize)) {}

void PointStore::Linearize() {
    std::rotate(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(head_),
                points_.end());
    head_ = 0;
}

void PointStore::SetRingSize(std::size_t size) {
    size = std::min(size, kMaxRingSize);
    if (size == ringSize_)
        return;
    Linearize();
    if (size != 0 && size_ > size) {
        points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(size_ - size));
        size_ = size;
    }
    ringSize_ = size;
    ++revision_;
}

bool PointStore::SetRingSizeFromField(double requested) {
    if (!std::isfinite(requested))
        return false;
    const std::int64_t size = RoundHalfEven(requested);
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxRingSize)
        return false;
    SetRingSize(static_cast<std::size_t>(size));
    return true;
}

bool PointStore::Append(ChartPoint point) {
    if (size_ > 0 && point.Time < Newest().Time)
        ascending_ = false;
    ++stats_.Count;
    stats_.Max = std::max(stats_.Max, point.Value);
    stats_.Min = std::min(stats_.Min, point.Value);
    stats_.Sum += point.Value;
    ++revision_;

    if (ringSize_ == 0 || size_ < ringSize_) {
        // A ring that is not full yet has never wrapped (resizing linearizes).
        points_.push_back(point);
        ++size_;
        return false;
    }
    points_[head_] = point;
    head_ = (head_ + 1) % points_.size();
    return true;
}

void PointStore::Clear() {
    points_.clear();
    head_ = 0;
    size_ = 0;
    stats_ = ChannelStats{};
    ascending_ = true;
    ++revision_;
}

std::vector<ChartPoint> PointStore::ToVector() const {
    std::vector<ChartPoint> out;
    out.reserve(size_);
    for (std::size_t i = 0; i < size_; ++i)
        out.push_back((*this)[i]);
    return out;
}

} // namespace ln

namespace ln {

PointStore::IndexRange PointStore::PointsAround(double from, double to) const {
    if (size_ == 0)
        return {};
    // The first index whose point is not `before`, by halving over the ring's order.
    const auto firstNot = [this](auto before) {
        std::size_t low = 0;
        std::size_t high = size_;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before((*this)[middle].Time))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const std::size_t first = firstNot([from](double time) { return time < from; });
    const std::size_t after = firstNot([to](double time) { return time <= to; });
    return {first == 0 ? 0 : first - 1, std::min(after, size_ - 1)};
}

} // namespace ln

// The points of one chart channel: a ring that keeps the newest points (or all of
// them when its size is 0), and the channel's statistics over every point
// appended since the last clear, including points the ring has since dropped.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace ln {

struct ChartPoint {
    double Time = 0;  // seconds since the chart's time origin
    double Value = 0; // volts or amperes
};

struct ChannelStats {
    std::size_t Count = 0;
    double Max = -std::numeric_limits<double>::infinity();
    double Min = std::numeric_limits<double>::infinity();
    double Sum = 0;
    double Mean() const { return Count == 0 ? 0.0 : Sum / double(Count); }
};

class PointStore {
public:
    // Ring sizes above this are refused: the field is typed by hand, and a
    // slip of the finger must not become a promise of gigabytes.
    static constexpr std::size_t kMaxRingSize = 100'000'000;

    explicit PointStore(std::size_t ringSize = 0);

    // 0 keeps every point. A smaller ring keeps the newest points.
    std::size_t RingSize() const { return ringSize_; }
    void SetRingSize(std::size_t size);
    // A size typed into a field: rounded half to even; false (nothing changes)
    // for a negative, non-finite or oversized request.
    bool SetRingSizeFromField(double requested);

    // Appends one point; true when the ring had to drop its oldest point.
    bool Append(ChartPoint point);
    // Empties the ring and the statistics.
    void Clear();

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Index 0 is the oldest point held.
    const ChartPoint& operator[](std::size_t index) const {
        const std::size_t at = head_ + index;
        return points_[at < points_.size() ? at : at - points_.size()];
    }
    const ChartPoint& Oldest() const { return (*this)[0]; }
    const ChartPoint& Newest() const { return (*this)[size_ - 1]; }
    std::vector<ChartPoint> ToVector() const;

    // True while every point came at or after the one before it (readings do).
    bool TimesAscending() const { return ascending_; }
    // The indices [first, last] of the points a trace needs to draw the times
    // from..to: those inside and the nearest one on either side. Points in time
    // order only; an empty store gives {0, 0}.
    struct IndexRange {
        std::size_t First = 0;
        std::size_t Last = 0;
    };
    IndexRange PointsAround(double from, double to) const;

    const ChannelStats& Stats() const { return stats_; }
    // Bumped by every change, so that views can cache what they derive.
    std::size_t Revision() const { return revision_; }

private:
    void Linearize();

    std::size_t ringSize_;
    std::vector<ChartPoint> points_; // grows up to the ring size, then is reused
    std::size_t head_ = 0;           // index of the oldest point in points_
    std::size_t size_ = 0;
    ChannelStats stats_;
    std::size_t revision_ = 0;
    bool ascending_ = true;
};

} // namespace ln

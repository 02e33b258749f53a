#include "plots/ChartModel.h"

#include <algorithm>
#include <stdexcept>

namespace ln {

ChartModel::ChartModel(const ChartSetup& setup, ChartTime origin)
    : time_(AxisTracking::SmoothScroll, setup.TimeAxis), origin_(origin) {
    if (setup.ValueAxes.empty())
        throw std::invalid_argument("a chart needs a value axis");
    for (const AxisRange& range : setup.ValueAxes)
        values_.emplace_back(AxisTracking::MinMax, range);
    for (const ChannelSetup& channel : setup.Channels) {
        if (channel.ValueAxis < 0 || std::size_t(channel.ValueAxis) >= values_.size())
            throw std::invalid_argument("a channel names a value axis the chart lacks");
        channels_.push_back({channel.Title, PointStore(channel.RingSize), channel.ValueAxis});
    }
}

double ChartModel::SecondsSinceOrigin(ChartTime now) const {
    return std::chrono::duration<double>(now - origin_).count();
}

AppendEffect ChartModel::AppendReading(std::size_t channel, double value, ChartTime now) {
    return AppendPoint(channel, {SecondsSinceOrigin(now), value});
}

AppendEffect ChartModel::AppendPoint(std::size_t channel, ChartPoint point) {
    Channel& target = channels_.at(channel);
    const bool first = target.Points.Empty();
    AppendEffect effect;
    const bool full =
        target.Points.RingSize() != 0 && target.Points.Size() == target.Points.RingSize();
    const ChartPoint oldest = full ? target.Points.Oldest() : ChartPoint{};
    const bool dropped = target.Points.Append(point);
    // The segment from the dropped point to the new oldest one is visible unless
    // both ends lie left of the window.
    if (dropped && target.Points.Oldest().Time > time_.Range().Min) {
        effect.VisibleDrop = true;
        effect.Dropped = oldest;
    }
    const double timeMin = time_.Range().Min;
    effect.TimeMoved = time_.Follow(point.Time, first);
    effect.TimeScrolled = effect.TimeMoved && !first && time_.Range().Min > timeMin;
    effect.ValueMoved = values_[std::size_t(target.ValueAxis)].Follow(point.Value, first);
    effect.AxesMoved = effect.TimeMoved || effect.ValueMoved;
    return effect;
}

void ChartModel::ClearAll() {
    for (Channel& channel : channels_)
        channel.Points.Clear();
}

void ChartModel::CopyPoints(std::size_t channel, const PointStore& source) {
    channels_.at(channel).Points.Clear();
    for (std::size_t i = 0; i < source.Size(); ++i)
        AppendPoint(channel, source[i]);
}

void ChartModel::AutoScale(std::size_t channel) {
    const Channel& source = channels_.at(channel);
    const PointStore& points = source.Points;
    if (points.Empty())
        return;
    const double oldest = points.Oldest().Time;
    const double newest = points.Newest().Time;
    // The fitted window is [oldest, newest] exactly; its Min + Span may round.
    double from = time_.Range().Min;
    double to = time_.Range().Max();
    if (newest != oldest) {
        time_.SetRange({oldest, newest - oldest});
        from = std::min(oldest, newest);
        to = std::max(oldest, newest);
    }

    bool any = false;
    double low = 0;
    double high = 0;
    for (std::size_t i = 0; i < points.Size(); ++i) {
        const ChartPoint& p = points[i];
        if (p.Time < from || p.Time > to)
            continue;
        low = any ? std::min(low, p.Value) : p.Value;
        high = any ? std::max(high, p.Value) : p.Value;
        any = true;
    }
    if (any && high != low)
        values_[std::size_t(source.ValueAxis)].SetRange({low, high - low});
}

void ChartModel::ZoomAll(double factor) {
    time_.ZoomAroundCentre(factor);
    for (ChartAxis& axis : values_)
        axis.ZoomAroundCentre(factor);
}

void ChartModel::PauseTracking() {
    time_.PauseTracking();
    for (ChartAxis& axis : values_)
        axis.PauseTracking();
}

void ChartModel::ResumeTracking() {
    time_.ResumeTracking();
    for (ChartAxis& axis : values_)
        axis.ResumeTracking();
}

} // namespace ln

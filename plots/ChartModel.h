// A chart without its widget: channels of points, the time axis, one or two value
// axes and the time origin that readings are measured from. The widget draws what
// this holds and asks, after each append, whether the axes moved (a replot) or
// only a new segment needs drawing.
#pragma once

#include "plots/ChartAxis.h"
#include "plots/PointStore.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace ln {

using ChartTime = std::chrono::steady_clock::time_point;

struct ChannelSetup {
    std::string Title;
    std::size_t RingSize = 0; // 0 keeps every point
    int ValueAxis = 0;        // which value axis the channel is drawn against
};

struct ChartSetup {
    std::vector<ChannelSetup> Channels;
    AxisRange TimeAxis{0, 100};
    std::vector<AxisRange> ValueAxes{AxisRange{0, 100}};
};

// What one append did to the picture.
struct AppendEffect {
    bool AxesMoved = false; // either of the two below
    bool TimeMoved = false;
    bool ValueMoved = false;
    // The time axis moved forward to take the point at its right edge: the chart
    // scrolls, and the picture can move with it.
    bool TimeScrolled = false;
    // The ring dropped a point that was still inside the visible time range, so
    // the left end of the trace changed too; Dropped is that point.
    bool VisibleDrop = false;
    ChartPoint Dropped;
    bool NeedsReplot() const { return AxesMoved || VisibleDrop; }
};

class ChartModel {
public:
    ChartModel(const ChartSetup& setup, ChartTime origin);

    std::size_t ChannelCount() const { return channels_.size(); }
    const PointStore& Points(std::size_t channel) const { return channels_.at(channel).Points; }
    PointStore& Points(std::size_t channel) { return channels_.at(channel).Points; }
    const std::string& ChannelTitle(std::size_t channel) const {
        return channels_.at(channel).Title;
    }
    void SetChannelTitle(std::size_t channel, std::string title) {
        channels_.at(channel).Title = std::move(title);
    }
    int ChannelValueAxis(std::size_t channel) const { return channels_.at(channel).ValueAxis; }

    ChartAxis& TimeAxis() { return time_; }
    const ChartAxis& TimeAxis() const { return time_; }
    std::size_t ValueAxisCount() const { return values_.size(); }
    ChartAxis& ValueAxis(std::size_t axis) { return values_.at(axis); }
    const ChartAxis& ValueAxis(std::size_t axis) const { return values_.at(axis); }

    ChartTime TimeOrigin() const { return origin_; }
    double SecondsSinceOrigin(ChartTime now) const;

    // A reading taken now, timed from this chart's own origin.
    AppendEffect AppendReading(std::size_t channel, double value, ChartTime now);
    // A point with its time given (copies between charts, previews).
    AppendEffect AppendPoint(std::size_t channel, ChartPoint point);
    // Empties every channel; the time origin stays where it is.
    void ClearAll();
    // Clears the channel, then appends a copy of every point of source, oldest
    // first, so that the axes follow them as they followed the original readings.
    void CopyPoints(std::size_t channel, const PointStore& source);

    // Fits the time axis to the points of `channel` and then value axis `axis` to
    // the values inside that time range. Tracking is left as it was.
    void AutoScale(std::size_t channel = 0);

    // Zoom buttons: every axis scales around its centre and stops following.
    void ZoomAll(double factor);
    void PauseTracking();
    // Every axis follows again from the range it had when it was paused.
    void ResumeTracking();
    bool Tracking() const { return time_.Tracking(); }

private:
    struct Channel {
        std::string Title;
        PointStore Points;
        int ValueAxis;
    };

    std::vector<Channel> channels_;
    ChartAxis time_;
    std::vector<ChartAxis> values_;
    ChartTime origin_;
};

} // namespace ln

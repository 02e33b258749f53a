// The large chart's measuring lines: three data cursors (a pair of horizontal
// lines for a value difference, a pair of vertical lines for a time difference,
// a cross that reads the channel) and the two limit lines. All of them can be
// dragged with the left mouse button; each cursor shows its reading as a label.
#pragma once

#include <QObject>
#include <QPointF>

#include <array>

class QwtPlotMarker;
class QwtPlotPicker;

namespace ln {

class ChartPlot;

class ChartCursors : public QObject {
    Q_OBJECT
public:
    explicit ChartCursors(ChartPlot& plot);

    // Cursor 0, 1 or 2; placed inside the visible ranges when first shown.
    void ShowCursor(int cursor, bool shown);
    bool CursorShown(int cursor) const;

    void ShowLimits(bool shown);
    bool LimitsShown() const;
    // Limit 0 or 1. A limit's two line positions are always the same value, so
    // one line is drawn for both.
    double LimitPosition(int limit) const { return limitPositions_[std::size_t(limit)]; }
    void SetLimitPosition(int limit, double position);

    // Mouse dragging of the lines on or off (off while the zoom rectangle is on).
    void SetDraggingEnabled(bool enabled);
    // Rewrites the cursors' readings, for instance after new points.
    void UpdateReadings();

    // For tests: the line under a canvas position, as dragging would pick it.
    QwtPlotMarker* LineAt(const QPoint& canvasPos) const;
    QwtPlotMarker* CursorLine(int cursor, int line) const {
        return cursors_[std::size_t(cursor)][std::size_t(line)];
    }
    QwtPlotMarker* LimitLine(int limit) const { return limits_[std::size_t(limit)]; }

private:
    void PlaceCursor(int cursor);
    void BeginDrag(const QPointF& pos);
    void Drag(const QPointF& pos);
    void Redraw();
    void KeepLabelsInside();

    ChartPlot& plot_;
    // [cursor][line]: the pairs use both lines, the cross only the first.
    std::array<std::array<QwtPlotMarker*, 2>, 3> cursors_{};
    std::array<bool, 3> placed_{};
    std::array<QwtPlotMarker*, 2> limits_{};
    std::array<double, 2> limitPositions_{75, 50};
    QwtPlotPicker* picker_ = nullptr;
    QwtPlotMarker* dragged_ = nullptr;
};

} // namespace ln

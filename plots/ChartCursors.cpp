#include "plots/ChartCursors.h"

#include "plots/ChartPlot.h"
#include "plots/CursorReadings.h"

#include <QPen>
#include <qwt_picker_machine.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_map.h>

#include <cmath>

namespace ln {

namespace {

constexpr int kGrabPixels = 6;

QwtPlotMarker* MakeLine(ChartPlot& plot, QwtPlotMarker::LineStyle style, const QPen& pen) {
    auto* marker = new QwtPlotMarker;
    marker->setLineStyle(style);
    marker->setLinePen(pen);
    marker->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    marker->setZ(30);
    marker->setVisible(false);
    marker->attach(&plot);
    return marker;
}

QwtText Hint(const std::string& text) {
    QwtText hint(QString::fromStdString(text));
    hint.setColor(Qt::white);
    QColor back(40, 40, 40);
    back.setAlpha(200);
    hint.setBackgroundBrush(back);
    return hint;
}

} // namespace

ChartCursors::ChartCursors(ChartPlot& plot) : QObject(&plot), plot_(plot) {
    const QPen cursorPen(QColor(0, 255, 0), 1, Qt::SolidLine);
    for (auto& line : cursors_[0])
        line = MakeLine(plot, QwtPlotMarker::HLine, cursorPen);
    for (auto& line : cursors_[1])
        line = MakeLine(plot, QwtPlotMarker::VLine, cursorPen);
    cursors_[2][0] = MakeLine(plot, QwtPlotMarker::Cross, QPen(QColor(255, 0, 255), 1));
    cursors_[2][1] = nullptr;

    limits_[0] = MakeLine(plot, QwtPlotMarker::HLine, QPen(Qt::red, 1.5, Qt::DashLine));
    // Limit 2 must stand apart from limit 1's red and from either trace, also in
    // grey on paper: near-white, dash-dotted.
    limits_[1] =
        MakeLine(plot, QwtPlotMarker::HLine, QPen(QColor(235, 235, 235), 1.5, Qt::DashDotLine));
    SetLimitPosition(0, limitPositions_[0]);
    SetLimitPosition(1, limitPositions_[1]);

    picker_ = new QwtPlotPicker(QwtPlot::xBottom, plot.ValueAxisId(0), plot.canvas());
    picker_->setStateMachine(new QwtPickerDragPointMachine);
    picker_->setTrackerMode(QwtPicker::AlwaysOff);
    picker_->setRubberBand(QwtPicker::NoRubberBand);
    connect(picker_, qOverload<const QPointF&>(&QwtPlotPicker::appended), this,
            &ChartCursors::BeginDrag);
    connect(picker_, &QwtPlotPicker::moved, this, &ChartCursors::Drag);
    connect(picker_, qOverload<const QPointF&>(&QwtPlotPicker::selected), this,
            [this](const QPointF&) { dragged_ = nullptr; });
}

bool ChartCursors::CursorShown(int cursor) const {
    return cursors_[std::size_t(cursor)][0]->isVisible();
}

void ChartCursors::ShowCursor(int cursor, bool shown) {
    if (shown && !placed_[std::size_t(cursor)])
        PlaceCursor(cursor);
    for (QwtPlotMarker* line : cursors_[std::size_t(cursor)])
        if (line != nullptr)
            line->setVisible(shown);
    UpdateReadings();
    Redraw();
}

void ChartCursors::PlaceCursor(int cursor) {
    placed_[std::size_t(cursor)] = true;
    const AxisRange time = plot_.Model().TimeAxis().Range();
    const AxisRange value = plot_.Model().ValueAxis(0).Range();
    auto& lines = cursors_[std::size_t(cursor)];
    if (cursor == 0) {
        lines[0]->setYValue(value.Min + value.Span / 3);
        lines[1]->setYValue(value.Min + 2 * value.Span / 3);
    } else if (cursor == 1) {
        lines[0]->setXValue(time.Min + time.Span / 3);
        lines[1]->setXValue(time.Min + 2 * time.Span / 3);
    } else {
        lines[0]->setValue(time.Min + time.Span / 2, value.Min + value.Span / 2);
    }
}

bool ChartCursors::LimitsShown() const {
    return limits_[0]->isVisible();
}

void ChartCursors::ShowLimits(bool shown) {
    for (QwtPlotMarker* line : limits_)
        line->setVisible(shown);
    Redraw();
}

void ChartCursors::SetLimitPosition(int limit, double position) {
    limitPositions_[std::size_t(limit)] = position;
    limits_[std::size_t(limit)]->setYValue(position);
    if (limits_[std::size_t(limit)]->isVisible())
        Redraw();
}

void ChartCursors::SetDraggingEnabled(bool enabled) {
    picker_->setEnabled(enabled);
    if (!enabled)
        dragged_ = nullptr;
}

void ChartCursors::UpdateReadings() {
    const std::string timeUnit = plot_.TimeAxisTitle().toStdString();
    const std::string valueUnit = plot_.ValueAxis0Title().toStdString();
    auto& values = cursors_[0];
    values[1]->setLabel(
        Hint(DifferenceText("dY", values[0]->yValue(), values[1]->yValue(), valueUnit)));
    auto& times = cursors_[1];
    times[1]->setLabel(
        Hint(DifferenceText("dt", times[0]->xValue(), times[1]->xValue(), timeUnit)));
    QwtPlotMarker* cross = cursors_[2][0];
    const auto point = NearestPoint(plot_.Model().Points(0), cross->xValue());
    // The cross sits on the channel's point nearest to where it was left.
    if (point)
        cross->setValue(point->Time, point->Value);
    cross->setLabel(Hint(PointText(point, timeUnit, valueUnit)));
    KeepLabelsInside();
}

// A label sits beside its line on the side with more room, so that a line near
// an edge of the data area does not push its reading out of sight.
void ChartCursors::KeepLabelsInside() {
    const QwtScaleMap xMap = plot_.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot_.canvasMap(plot_.ValueAxisId(0));
    const QSize canvas = plot_.canvas()->size();
    for (const auto& lines : cursors_) {
        for (QwtPlotMarker* line : lines) {
            if (line == nullptr)
                continue;
            const bool rightHalf = xMap.transform(line->xValue()) > canvas.width() / 2.0;
            const bool topHalf = yMap.transform(line->yValue()) < canvas.height() / 2.0;
            // A horizontal line's label is drawn at the right end of the line, a
            // vertical line's at the top of the data area.
            const Qt::Alignment across = line->lineStyle() == QwtPlotMarker::HLine || !rightHalf
                                             ? Qt::AlignRight
                                             : Qt::AlignLeft;
            const Qt::Alignment along = line->lineStyle() == QwtPlotMarker::VLine || !topHalf
                                            ? Qt::AlignTop
                                            : Qt::AlignBottom;
            line->setLabelAlignment(across | along);
        }
    }
}

QwtPlotMarker* ChartCursors::LineAt(const QPoint& canvasPos) const {
    const QwtScaleMap xMap = plot_.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap yMap = plot_.canvasMap(plot_.ValueAxisId(0));
    QwtPlotMarker* best = nullptr;
    double bestDistance = kGrabPixels + 1;
    const auto consider = [&](QwtPlotMarker* line) {
        if (line == nullptr || !line->isVisible())
            return;
        double distance = bestDistance;
        const double dx = std::fabs(xMap.transform(line->xValue()) - canvasPos.x());
        const double dy = std::fabs(yMap.transform(line->yValue()) - canvasPos.y());
        switch (line->lineStyle()) {
        case QwtPlotMarker::HLine:
            distance = dy;
            break;
        case QwtPlotMarker::VLine:
            distance = dx;
            break;
        default:
            distance = std::min(dx, dy);
            break;
        }
        if (distance <= kGrabPixels && distance < bestDistance) {
            best = line;
            bestDistance = distance;
        }
    };
    for (const auto& pair : cursors_)
        for (QwtPlotMarker* line : pair)
            consider(line);
    for (QwtPlotMarker* line : limits_)
        consider(line);
    return best;
}

void ChartCursors::BeginDrag(const QPointF& pos) {
    const QPoint pixel(int(plot_.canvasMap(QwtPlot::xBottom).transform(pos.x())),
                       int(plot_.canvasMap(plot_.ValueAxisId(0)).transform(pos.y())));
    dragged_ = LineAt(pixel);
}

void ChartCursors::Drag(const QPointF& pos) {
    if (dragged_ == nullptr)
        return;
    switch (dragged_->lineStyle()) {
    case QwtPlotMarker::HLine:
        dragged_->setYValue(pos.y());
        break;
    case QwtPlotMarker::VLine:
        dragged_->setXValue(pos.x());
        break;
    default:
        dragged_->setValue(pos);
        break;
    }
    // A dragged limit keeps its new place; its field shows it when next opened.
    for (int limit = 0; limit < 2; ++limit)
        if (dragged_ == limits_[std::size_t(limit)])
            limitPositions_[std::size_t(limit)] = pos.y();
    UpdateReadings();
    Redraw();
}

void ChartCursors::Redraw() {
    plot_.replot();
}

} // namespace ln

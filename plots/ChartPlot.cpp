#include "plots/ChartPlot.h"

#include "plots/ChartCanvas.h"
#include "plots/ChartLegend.h"
#include "plots/FittingScaleEngine.h"
#include "plots/LabelDigits.h"
#include "plots/PointSeries.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QRegion>
#include <qwt_painter.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace ln {

namespace {

// The frame around the data area: the panel's silver.
const QColor kFrame(0xC0, 0xC0, 0xC0);
// Labelled ticks on an axis with room for them.
constexpr int kMostLabels = 8;
const QColor kGridColour(128, 128, 128);
// Pixels of a scrolling canvas's left edge drawn again each time.
constexpr int kLeftEdgeRedrawn = 8;
// Closer to halfway between two pixels than the arithmetic is sure of.
constexpr double kHalfPixelTie = 1e-6;

// The distance between two major ticks, 0 when there are fewer than two.
double TickStep(const QwtScaleDiv& div) {
    const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
    return ticks.size() < 2 ? 0.0 : ticks[1] - ticks[0];
}

} // namespace

ChartPlot::ChartPlot(const ChartSetup& setup, const ChartLook& look, QWidget* parent)
    : QwtPlot(parent), model_(setup, std::chrono::steady_clock::now()) {
    canvas_ = new ChartCanvas(this);
    setCanvas(canvas_);
    setAutoFillBackground(true);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, kFrame);
    setPalette(frame);
    setCanvasBackground(Qt::black);
    setAutoReplot(false);
    // Qwt draws a long trace as pieces of six segments, each with its own ends, for
    // a slowness Qt 4 had. The pieces are counted from the oldest point, so each
    // reading that drops one would move every seam a point on, and a seam drawn
    // before would differ from one drawn now.
    QwtPainter::setPolylineSplitting(false);

    auto* columns = new QwtPlotGrid;
    columns->enableY(false);
    columns->setMajorPen(kGridColour, 0, Qt::DotLine);
    columns->attach(this);
    rowGrid_ = new QwtPlotGrid;
    rowGrid_->enableX(false);
    rowGrid_->setMajorPen(kGridColour, 0, Qt::DotLine);
    rowGrid_->attach(this);

    for (int axis : {xBottom, yLeft, yRight}) {
        setAxisScaleEngine(axis, new FittingScaleEngine);
        setAxisMaxMajor(axis, kMostLabels);
    }
    setAxisScaleDraw(xBottom, new LabelDigitsScaleDraw(look.TimeLabelDigits));
    if (look.TimeMinorTicks > 0)
        setAxisMaxMinor(xBottom, look.TimeMinorTicks);
    SetAxisTitleText(xBottom, look.TimeUnit);
    for (std::size_t axis = 0; axis < model_.ValueAxisCount(); ++axis) {
        enableAxis(ValueAxisId(axis));
        setAxisScaleDraw(ValueAxisId(axis), new LabelDigitsScaleDraw(look.ValueLabelDigits));
        if (axis < look.ValueUnits.size())
            SetAxisTitleText(ValueAxisId(axis), look.ValueUnits[axis]);
    }

    for (std::size_t c = 0; c < model_.ChannelCount(); ++c) {
        auto* curve = new QwtPlotCurve(QString::fromStdString(model_.ChannelTitle(c)));
        curve->setData(new PointSeries(model_.Points(c)));
        curve->setPen(look.ChannelColors.at(c % look.ChannelColors.size()), 1.5);
        curve->setStyle(look.Staircase ? QwtPlotCurve::Steps : QwtPlotCurve::Lines);
        // A staircase holds each value until the next point's time; Qwt's default
        // for a vertically oriented series steps at the earlier point instead.
        curve->setCurveAttribute(QwtPlotCurve::Inverted, look.Staircase);
        curve->setRenderHint(QwtPlotItem::RenderAntialiased, false);
        curve->setItemAttribute(QwtPlotItem::Legend, false);
        curve->setYAxis(ValueAxisId(std::size_t(model_.ChannelValueAxis(c))));
        curve->attach(this);
        curves_.push_back(curve);
    }

    if (look.Legend) {
        legend_ = new ChartLegend(*this);
        insertLegend(legend_, QwtPlot::RightLegend);
    }
    canvas()->installEventFilter(this);
    SyncAxes();
}

ChartPlot::~ChartPlot() = default;

QwtPlot::Axis ChartPlot::ValueAxisId(std::size_t axis) const {
    return axis == 0 ? yLeft : yRight;
}

void ChartPlot::AppendReading(std::size_t channel, double value) {
    AppendPoint(channel, {model_.SecondsSinceOrigin(std::chrono::steady_clock::now()), value});
}

void ChartPlot::AppendPoint(std::size_t channel, ChartPoint point) {
    const AppendEffect effect = model_.AppendPoint(channel, point);
    if (!isVisible())
        return; // drawn when shown
    if (effect.TimeMoved)
        scrolling_ = effect.TimeScrolled;
    if (!DrawIncrement(channel, effect)) {
        ++replots_;
        Replot();
        return;
    }
    UpdateLegend();
}

// False when the append needs a replot.
bool ChartPlot::DrawIncrement(std::size_t channel, const AppendEffect& effect) {
    if (!canvas_->HasPicture())
        return !effect.AxesMoved; // the paint to come draws the points
    if (effect.ValueMoved)
        return false;
    if (!effect.TimeMoved) {
        canvas_->Redraw(ChangedSegments(channel, effect));
        return true;
    }
    if (!effect.TimeScrolled || !shownTime_.Valid || !OnlyTracesAndGrid())
        return false;
    return ScrollTo(model_.TimeAxis().Range(), channel, effect);
}

bool ChartPlot::ScrollTo(const AxisRange& time, std::size_t channel, const AppendEffect& effect) {
    // The picture moves only as the axis was shown: the same pixels, span and
    // minimum the last showing set.
    const QwtScaleMap before = canvasMap(xBottom);
    const PixelGrid shown = shownTime_;
    if (before.p1() != shown.P1 || before.p2() != shown.P2 || time.Span != shown.Span ||
        axisInterval(xBottom).minValue() != shown.Index * shown.Step) {
        return false;
    }
    const double pixels = std::ceil(time.Min / shown.Step) - shown.Index;
    const QRect area = canvas_->contentsRect();
    if (pixels < 0 || pixels >= area.width())
        return false;
    if (pixels == 0) {
        canvas_->Redraw(ChangedSegments(channel, effect));
        return true;
    }
    const double tickStep = TickStep(axisScaleDiv(xBottom));
    // A layout someone asked for before is done first, as a replot would.
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    ShowTimeRange(time);
    updateAxes();
    // The new scale asks the plot for a new layout. With its ends held (and its
    // labels numbers, as high as before), that layout would be this one: it is
    // left out.
    if (HoldTimeAxisEnds())
        QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    else
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
    const QwtScaleMap after = canvasMap(xBottom);
    // Other pixels or other grid columns: a replot shows the axis from the pixels
    // it has now.
    if (after.p1() != before.p1() || after.p2() != before.p2() || tickStep == 0 ||
        TickStep(axisScaleDiv(xBottom)) != tickStep)
        return false;
    const int moved = int(pixels);
    // The segments where they are drawn now, and the strips where grid columns
    // come and go: between the canvas's edges and the ends of the axis, and the
    // strip that came uncovered. A trace leaving on the left is cut where it
    // crosses the edge, and that cut moves, so the left strip is a few pixels wider.
    QRegion changed = ChangedSegments(channel, effect);
    const int left = std::max(int(std::ceil(after.p1())) + 1, area.left() + kLeftEdgeRedrawn);
    changed += QRect(area.left(), area.top(), left - area.left() + 1, area.height());
    const int right = int(std::floor(after.p2())) - moved - 1;
    changed += QRect(right, area.top(), area.right() - right + 1, area.height());
    // A grid column on a round time can sit exactly halfway between two pixels,
    // and which of them it takes then depends on the shown minimum's last bits:
    // such a column is drawn again where it now is.
    for (double tick : axisScaleDiv(xBottom).ticks(QwtScaleDiv::MajorTick)) {
        const double x = after.transform(tick);
        if (std::fabs(x - std::floor(x) - 0.5) < kHalfPixelTie)
            changed += QRect(int(std::floor(x)) - 1, area.top(), 3, area.height());
    }
    canvas_->ScrollLeftAndRedraw(moved, changed);
    ++scrolls_;
    return true;
}

QRegion ChartPlot::ChangedSegments(std::size_t channel, const AppendEffect& effect) const {
    QwtPlotCurve* curve = curves_[channel];
    const PointStore& points = model_.Points(channel);
    const QwtScaleMap x = canvasMap(curve->xAxis());
    const QwtScaleMap y = canvasMap(curve->yAxis());
    const int margin = int(std::ceil(curve->pen().widthF())) + 1;
    const auto box = [&](const ChartPoint& from, const ChartPoint& to) {
        const QRectF segment(QPointF(from.Time, from.Value), QPointF(to.Time, to.Value));
        return QwtScaleMap::transform(x, y, segment.normalized())
            .toAlignedRect()
            .adjusted(-margin, -margin, margin, margin);
    };
    QRegion changed;
    const std::size_t n = points.Size();
    if (n >= 2)
        changed += box(points[n - 2], points[n - 1]);
    else if (n == 1)
        changed += box(points[0], points[0]);
    if (effect.VisibleDrop && n >= 1)
        changed += box(effect.Dropped, points.Oldest());
    return changed;
}

// Items that move with the time axis alone: a marker's label may turn at an edge.
bool ChartPlot::OnlyTracesAndGrid() const {
    for (const QwtPlotItem* item : itemList()) {
        if (item->isVisible() && item->rtti() != QwtPlotItem::Rtti_PlotGrid &&
            item->rtti() != QwtPlotItem::Rtti_PlotCurve)
            return false;
    }
    return true;
}

void ChartPlot::Refresh() {
    // The view may have changed: the time axis is shown as the model holds it
    // until the next reading scrolls it.
    scrolling_ = false;
    axisWidget(xBottom)->setMinBorderDist(0, 0);
    // The axes' fonts are settled once the chart is shown.
    for (int axis : {xBottom, yLeft, yRight})
        if (auto* draw = dynamic_cast<LabelDigitsScaleDraw*>(axisScaleDraw(axis)))
            draw->SetLabelFont(axisWidget(axis)->font());
    Replot();
}

void ChartPlot::Replot() {
    SyncAxes();
    if (scrolling_) {
        updateAxes();
        HoldTimeAxisEnds();
    }
    replot();
    UpdateLegend();
}

// A label passing an end of the scrolling time axis would make room for itself
// and then give it back, and the data area would stretch and shrink by a few
// pixels as it went. While the axis scrolls, the ends keep the most room any
// label took, so the data area stays put and the picture can move. True when
// an end needs more room than before.
bool ChartPlot::HoldTimeAxisEnds() {
    QwtScaleWidget* axis = axisWidget(xBottom);
    int start = 0;
    int end = 0;
    axis->getBorderDistHint(start, end); // at least the present minimum
    int heldStart = 0;
    int heldEnd = 0;
    axis->getMinBorderDist(heldStart, heldEnd);
    if (start == heldStart && end == heldEnd)
        return false;
    axis->setMinBorderDist(start, end);
    return true;
}

void ChartPlot::SyncAxes() {
    ShowTimeRange(model_.TimeAxis().Range());
    for (std::size_t axis = 0; axis < model_.ValueAxisCount(); ++axis) {
        const AxisRange value = model_.ValueAxis(axis).Range();
        setAxisScale(ValueAxisId(axis), value.Min, value.Max());
    }
}

void ChartPlot::ShowTimeRange(const AxisRange& time) {
    shownTime_ = PixelGrid{};
    double min = time.Min;
    const QwtScaleMap map = canvasMap(xBottom);
    if (scrolling_ && map.pDist() >= 2) {
        const double step = time.Span / map.pDist();
        const double index = std::ceil(time.Min / step);
        // Far beyond what a double counts exactly the picture just is not moved.
        if (std::isfinite(index) && std::fabs(index) < 1e15) {
            min = index * step;
            shownTime_ = {true, step, index, time.Span, map.p1(), map.p2()};
        }
    }
    setAxisScale(xBottom, min, min + time.Span);
    // The rows' dots move with the picture: their pattern starts from the shown
    // minimum's pixel rather than from the canvas's edge.
    QPen rows = rowGrid_->majorPen();
    double period = 0;
    for (double dash : rows.dashPattern())
        period += dash;
    double offset = shownTime_.Valid && period > 0 ? std::fmod(shownTime_.Index, period) : 0;
    rows.setDashOffset(offset < 0 ? offset + period : offset);
    rowGrid_->setMajorPen(rows);
}

void ChartPlot::TakeAxesFromPlot() {
    const auto take = [this](ChartAxis& axis, int id) {
        const QwtInterval range = axisInterval(id);
        axis.SetRange({range.minValue(), range.width()});
    };
    take(model_.TimeAxis(), xBottom);
    for (std::size_t axis = 0; axis < model_.ValueAxisCount(); ++axis)
        take(model_.ValueAxis(axis), ValueAxisId(axis));
}

void ChartPlot::UpdateLegend() {
    if (legend_ != nullptr && legend_->Refresh()) {
        updateLayout();
        FitLabelCounts();
    }
}

QString ChartPlot::TitleText() const {
    return title().text();
}

void ChartPlot::SetTitleText(const QString& text) {
    setTitle(text);
}

QString ChartPlot::AxisTitleText(int axis) const {
    return axisTitle(axis).text();
}

void ChartPlot::SetAxisTitleText(int axis, const QString& text) {
    // A unit is a short word beside the labels, not a heading: the labels' own font.
    QwtText title(text);
    title.setFont(axisWidget(axis)->font());
    setAxisTitle(axis, title);
}

QString ChartPlot::ChannelTitle(std::size_t channel) const {
    if (channel >= model_.ChannelCount())
        return QString();
    return QString::fromStdString(model_.ChannelTitle(channel));
}

void ChartPlot::SetChannelTitle(std::size_t channel, const QString& text) {
    if (channel >= model_.ChannelCount())
        return;
    model_.SetChannelTitle(channel, text.toStdString());
    curves_[channel]->setTitle(text);
    UpdateLegend();
}

void ChartPlot::SetLegendHeading(int column, const QString& text) {
    legendHeadings_[column] = text;
    UpdateLegend();
}

void ChartPlot::showEvent(QShowEvent* event) {
    // The canvas would otherwise show its picture from the last showing.
    Refresh();
    QwtPlot::showEvent(event);
}

void ChartPlot::resizeEvent(QResizeEvent* event) {
    QwtPlot::resizeEvent(event);
    FitLabelCounts();
}

// Labels stand apart when their centres are half a digit's height (or half a
// label's width) further apart than the digits are high (or the label is wide).
void ChartPlot::FitLabelCounts() {
    const QFontMetrics metrics(axisWidget(yLeft)->font());
    const int rowPitch = std::max(1, metrics.capHeight() * 3 / 2);
    // Time labels are seldom more than four digits wide.
    const int columnPitch = std::max(1, metrics.horizontalAdvance(QStringLiteral("0000")) * 3 / 2);
    const int vertical = std::clamp(1 + canvas()->height() / rowPitch, 2, kMostLabels);
    const int horizontal = std::clamp(1 + canvas()->width() / columnPitch, 2, kMostLabels);
    const auto engine = [this](int axis) {
        return static_cast<FittingScaleEngine*>(axisScaleEngine(axis));
    };
    if (vertical == engine(yLeft)->MostLabels() && horizontal == engine(xBottom)->MostLabels())
        return;
    engine(yLeft)->SetMostLabels(vertical);
    engine(yRight)->SetMostLabels(vertical);
    engine(xBottom)->SetMostLabels(horizontal);
    updateAxes();
    updateLayout();
    replot();
}

void ChartPlot::drawItems(QPainter* painter, const QRectF& canvasRect,
                          const QwtScaleMap maps[axisCnt]) const {
    const std::vector<QRect>& columns = canvas_->ColumnsDrawn();
    if (columns.empty()) {
        QwtPlot::drawItems(painter, canvasRect, maps);
        return;
    }
    // The grid's rows run across the columns only, not the whole canvas: a dotted
    // line costs its whole length however little of it shows. They start a whole
    // number of dot patterns left of the first column, so the dots fall where they
    // fall across the whole canvas, and end past the last (Qwt ends a line a pixel
    // short of the rectangle it is given) but not past the canvas.
    double period = 0;
    for (double dash : rowGrid_->majorPen().dashPattern())
        period += dash;
    const double left = columns.front().left();
    const double behind = period > 0 ? std::fmod(left - canvasRect.left(), period) : 0;
    const double right = std::min(columns.back().right() + 3.0, canvasRect.right());
    const QRectF rowsRect(left - behind, canvasRect.top(), right - (left - behind),
                          canvasRect.height());
    for (QwtPlotItem* item : itemList()) {
        if (!item->isVisible())
            continue;
        const QwtScaleMap& x = maps[item->xAxis()];
        const QwtScaleMap& y = maps[item->yAxis()];
        if (item == rowGrid_) {
            item->draw(painter, x, y, rowsRect);
            continue;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing,
                               item->testRenderHint(QwtPlotItem::RenderAntialiased));
        const auto curve = std::find(curves_.begin(), curves_.end(), item);
        const PointStore* points =
            curve == curves_.end() ? nullptr : &model_.Points(std::size_t(curve - curves_.begin()));
        if (points == nullptr || !points->TimesAscending() || points->Empty()) {
            item->draw(painter, x, y, canvasRect);
            painter->restore();
            continue;
        }
        // Column by column, the points inside and those just outside, so the
        // segments crossing its edges are whole; their ends lie outside it by more
        // than the pen's width, where their caps and joins are clipped off.
        const int margin = int(std::ceil((*curve)->pen().widthF())) + 2;
        for (const QRect& column : columns) {
            const double from = x.invTransform(column.left() - margin);
            const double to = x.invTransform(column.right() + margin);
            const PointStore::IndexRange range =
                points->PointsAround(std::min(from, to), std::max(from, to));
            painter->save();
            painter->setClipRect(column, Qt::IntersectClip);
            (*curve)->drawSeries(painter, x, y, canvasRect, int(range.First), int(range.Last));
            painter->restore();
        }
        painter->restore();
    }
}

void ChartPlot::updateLayout() {
    const auto pixels = [this] {
        std::array<double, 2 * QwtPlot::axisCnt> ends{};
        for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
            const QwtScaleMap map = canvasMap(axis);
            ends[std::size_t(2 * axis)] = map.p1();
            ends[std::size_t(2 * axis + 1)] = map.p2();
        }
        return ends;
    };
    const auto before = pixels();
    QwtPlot::updateLayout();
    if (pixels() != before)
        canvas_->replot();
}

bool ChartPlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit doubleClicked();
        } else if (event->type() == QEvent::MouseButtonPress &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit clicked();
        }
    }
    return QwtPlot::eventFilter(watched, event);
}

} // namespace ln

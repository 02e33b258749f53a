#include "plots/ChartPlot.h"

#include "plots/ChartLegend.h"
#include "plots/FittingScaleEngine.h"
#include "plots/LabelDigits.h"
#include "plots/PointSeries.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_directpainter.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_widget.h>

#include <algorithm>

namespace ln {

namespace {

// The frame around the data area: the panel's silver.
const QColor kFrame(0xC0, 0xC0, 0xC0);
// Labelled ticks on an axis with room for them.
constexpr int kMostLabels = 8;

} // namespace

ChartPlot::ChartPlot(const ChartSetup& setup, const ChartLook& look, QWidget* parent)
    : QwtPlot(parent), model_(setup, std::chrono::steady_clock::now()),
      directPainter_(std::make_unique<QwtPlotDirectPainter>()) {
    setAutoFillBackground(true);
    QPalette frame = palette();
    frame.setColor(QPalette::Window, kFrame);
    setPalette(frame);
    setCanvasBackground(Qt::black);
    setAutoReplot(false);

    auto* grid = new QwtPlotGrid;
    grid->setMajorPen(QColor(128, 128, 128), 0, Qt::DotLine);
    grid->attach(this);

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
    if (effect.NeedsReplot()) {
        ++replots_;
        Refresh();
        return;
    }
    const std::size_t n = model_.Points(channel).Size();
    if (n >= 2)
        directPainter_->drawSeries(curves_[channel], int(n - 2), int(n - 1));
    UpdateLegend();
}

void ChartPlot::Refresh() {
    SyncAxes();
    replot();
    UpdateLegend();
}

void ChartPlot::SyncAxes() {
    const AxisRange time = model_.TimeAxis().Range();
    setAxisScale(xBottom, time.Min, time.Max());
    for (std::size_t axis = 0; axis < model_.ValueAxisCount(); ++axis) {
        const AxisRange value = model_.ValueAxis(axis).Range();
        setAxisScale(ValueAxisId(axis), value.Min, value.Max());
    }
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

#include "plots/ChartNavigation.h"

#include "plots/ChartPlot.h"

#include <QMouseEvent>
#include <qwt_plot_canvas.h>
#include <qwt_plot_magnifier.h>
#include <qwt_plot_panner.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_widget.h>

#include <cmath>

namespace ln {

namespace {

// A magnifier that tells when it has rescaled.
class NotifyingMagnifier : public QwtPlotMagnifier {
public:
    NotifyingMagnifier(QWidget* canvas, std::function<void()> before, std::function<void()> after)
        : QwtPlotMagnifier(canvas), before_(std::move(before)), after_(std::move(after)) {}

protected:
    void rescale(double factor) override {
        before_();
        QwtPlotMagnifier::rescale(factor);
        after_();
    }

private:
    std::function<void()> before_;
    std::function<void()> after_;
};

ChartAxis& ModelAxis(ChartPlot& plot, int axisId) {
    if (axisId == QwtPlot::xBottom)
        return plot.Model().TimeAxis();
    return plot.Model().ValueAxis(axisId == QwtPlot::yLeft ? 0 : 1);
}

} // namespace

ChartNavigation::ChartNavigation(ChartPlot& plot, std::function<AxisDragMode()> axisMode)
    : QObject(&plot), plot_(plot), axisMode_(std::move(axisMode)) {
    zoomer_ = new QwtPlotZoomer(QwtPlot::xBottom, QwtPlot::yLeft, plot.canvas());
    zoomer_->setRubberBandPen(QPen(Qt::white, 1, Qt::DashLine));
    zoomer_->setTrackerMode(QwtPicker::AlwaysOff);
    zoomer_->setEnabled(false);
    connect(zoomer_, &QwtPlotZoomer::zoomed, this, [this](const QRectF&) { TakeFromPlot(); });

    panner_ = new QwtPlotPanner(plot.canvas());
    panner_->setMouseButton(Qt::MiddleButton);
    connect(panner_, &QwtPlotPanner::panned, this, [this](int, int) { TakeFromPlot(); });

    magnifier_ = new NotifyingMagnifier(
        plot.canvas(), [this] { plot_.Model().PauseTracking(); }, [this] { TakeFromPlot(); });
    magnifier_->setMouseButton(Qt::NoButton);

    for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft), int(QwtPlot::yRight)})
        if (plot.axisEnabled(axis)) {
            axisWidgets_[std::size_t(axis)] = plot.axisWidget(axis);
            plot.axisWidget(axis)->installEventFilter(this);
        }
}

void ChartNavigation::SetZoomRectangle(bool on) {
    if (on)
        zoomer_->setZoomBase(false);
    zoomer_->setEnabled(on);
}

bool ChartNavigation::ZoomRectangle() const {
    return zoomer_->isEnabled();
}

void ChartNavigation::TakeFromPlot() {
    plot_.Model().PauseTracking();
    plot_.TakeAxesFromPlot();
    plot_.Refresh();
}

void ChartNavigation::DragAxis(int axisId, int pixels) {
    ChartAxis& axis = ModelAxis(plot_, axisId);
    const QwtScaleWidget* widget = plot_.axisWidget(axisId);
    const bool horizontal = axisId == QwtPlot::xBottom;
    const double length = std::max(1, horizontal ? widget->width() : widget->height());
    plot_.Model().PauseTracking();
    const AxisRange range = axis.Range();
    if (axisMode_() == AxisDragMode::Scroll) {
        // The scale moves with the mouse: dragging right shows earlier times.
        axis.SetMin(range.Min - pixels * range.Span / length);
    } else {
        // Dragging towards larger values spreads the scale out (zooms in).
        const double factor = std::exp(-pixels / 100.0);
        const double centre = range.Min + range.Span / 2;
        axis.SetSpan(range.Span * factor);
        axis.SetMin(centre - axis.Range().Span / 2);
    }
    plot_.Refresh();
}

bool ChartNavigation::eventFilter(QObject* watched, QEvent* event) {
    int axisId = -1;
    for (std::size_t axis = 0; axis < axisWidgets_.size(); ++axis)
        if (axisWidgets_[axis] != nullptr && watched == axisWidgets_[axis])
            axisId = int(axis);
    if (axisId < 0)
        return false;
    // Only the three mouse events below may be read as QMouseEvent; every
    // other event the axis widget gets (polish, paint, destroy) is passed on.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            draggedAxis_ = axisId;
            lastPos_ = mouse->pos();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (draggedAxis_ == axisId) {
            const QPoint delta = mouse->pos() - lastPos_;
            lastPos_ = mouse->pos();
            DragAxis(axisId, axisId == QwtPlot::xBottom ? delta.x() : -delta.y());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (draggedAxis_ == axisId) {
            draggedAxis_ = -1;
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace ln

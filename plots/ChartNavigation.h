// Mouse navigation of a chart window: dragging an axis scrolls or zooms it (the
// window's axis mode), a rectangle dragged over the data zooms to it while the
// zoom-rectangle button is in, the middle button pans and the wheel magnifies.
// Whatever the mouse does to the ranges pauses tracking, as the zoom buttons do,
// so that new readings do not pull the view away; "Resume tracking" brings it back.
#pragma once

#include "plots/ChartToolbar.h"

#include <QObject>
#include <QPoint>

#include <array>
#include <functional>

class QwtPlotMagnifier;
class QwtPlotPanner;
class QwtPlotZoomer;

namespace ln {

class ChartPlot;

class ChartNavigation : public QObject {
    Q_OBJECT
public:
    ChartNavigation(ChartPlot& plot, std::function<AxisDragMode()> axisMode);

    void SetZoomRectangle(bool on);
    bool ZoomRectangle() const;

    // One drag along an axis by `pixels` (positive: right or up), as the mouse does.
    void DragAxis(int axisId, int pixels);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The plot's ranges changed under a Qwt tool: the model takes them.
    void TakeFromPlot();

    ChartPlot& plot_;
    std::function<AxisDragMode()> axisMode_;
    QwtPlotZoomer* zoomer_ = nullptr;
    QwtPlotPanner* panner_ = nullptr;
    QwtPlotMagnifier* magnifier_ = nullptr;
    // The axis widgets watched, by Qwt axis id; compared by address only, as
    // their events can still arrive while the plot is being destroyed.
    std::array<QWidget*, 4> axisWidgets_{};
    int draggedAxis_ = -1;
    QPoint lastPos_;
};

} // namespace ln

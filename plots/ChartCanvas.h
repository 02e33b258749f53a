// A chart's data area that keeps a picture of itself. A reading that only adds a
// segment, drops one or scrolls the trace draws the few strips that changed into
// the picture (scrolling moves the picture by whole pixels first) instead of every
// item of the plot, and an expose costs one copy. Every other change goes through
// QwtPlot::replot(), which draws the whole picture again.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <qwt_plot_canvas.h>

#include <vector>

namespace ln {

class ChartCanvas : public QwtPlotCanvas {
    Q_OBJECT
public:
    explicit ChartCanvas(QwtPlot* plot);

    // False until the picture is drawn, and again after each replot until the
    // next paint: a change then is shown by that paint.
    bool HasPicture() const { return pictureValid_; }
    // The columns of the data area being drawn again while the plot draws its
    // items into a part of the picture; none while it draws the whole.
    const std::vector<QRect>& ColumnsDrawn() const { return columns_; }
    // Draws region again from the plot's items (as columns of the data area).
    void Redraw(const QRegion& region);
    // Moves the data area's picture `pixels` to the left, as the time axis moved,
    // then draws region again: at least the strip that came uncovered.
    void ScrollLeftAndRedraw(int pixels, const QRegion& region);

public slots:
    // QwtPlot::replot() calls the canvas's replot by name.
    void replot();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Returns what it drew: region widened to columns of the data area (the
    // whole picture, frame and all, when region covers it).
    QRegion Draw(const QRegion& region);

    QPixmap picture_;
    bool pictureValid_ = false;
    std::vector<QRect> columns_;
};

} // namespace ln

#include "plots/ChartCanvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <qwt_plot.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace ln {

ChartCanvas::ChartCanvas(QwtPlot* plot) : QwtPlotCanvas(plot) {
    // The picture kept here is the only one: Qwt's own would be thrown away and
    // drawn again on each replot, and a new segment painted into both.
    setPaintAttribute(QwtPlotCanvas::BackingStore, false);
}

void ChartCanvas::replot() {
    pictureValid_ = false;
    QwtPlotCanvas::replot();
}

void ChartCanvas::Redraw(const QRegion& region) {
    if (!pictureValid_)
        return; // the pending paint draws everything
    update(Draw(region));
}

void ChartCanvas::ScrollLeftAndRedraw(int pixels, const QRegion& region) {
    if (!pictureValid_)
        return;
    picture_.scroll(-pixels, 0, contentsRect());
    Draw(region);
    update(contentsRect());
}

void ChartCanvas::paintEvent(QPaintEvent* event) {
    if (!pictureValid_ || picture_.size() != size()) {
        picture_ = QPixmap(size());
        Draw(QRegion(rect()));
        pictureValid_ = true;
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawPixmap(0, 0, picture_);
}

void ChartCanvas::changeEvent(QEvent* event) {
    // A new palette or style changes every pixel.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        pictureValid_ = false;
    QwtPlotCanvas::changeEvent(event);
}

// What QwtPlotCanvas paints for an opaque canvas without a style sheet, into
// the picture and inside region only. A part is drawn as columns of the data area
// in one pass, so that the grid is drawn once and a trace can leave out its points
// outside the columns; the frame around the data area stays as it was drawn.
QRegion ChartCanvas::Draw(const QRegion& region) {
    const bool whole = region.rectCount() == 1 && region.boundingRect().contains(rect());
    const QRect area = whole ? rect() : contentsRect();
    std::vector<std::pair<int, int>> spans;
    for (const QRect& part : region)
        spans.emplace_back(std::max(part.left(), area.left()),
                           std::min(part.right(), area.right()));
    std::sort(spans.begin(), spans.end());
    columns_.clear();
    for (const auto& [left, right] : spans) {
        if (left > right)
            continue;
        if (!columns_.empty() && left <= columns_.back().right() + 1)
            columns_.back().setRight(std::max(columns_.back().right(), right));
        else
            columns_.emplace_back(QPoint(left, area.top()), QPoint(right, area.bottom()));
    }
    QRegion drawn;
    QPainter painter(&picture_);
    for (const QRect& column : columns_) {
        drawn += column;
        painter.fillRect(column, palette().brush(backgroundRole()));
    }
    if (whole)
        columns_.clear();
    painter.setClipRegion(drawn);
    painter.save();
    painter.setClipRect(contentsRect(), Qt::IntersectClip);
    plot()->drawCanvas(&painter);
    painter.restore();
    columns_.clear();
    if (whole && frameWidth() > 0)
        drawBorder(&painter);
    return drawn;
}

} // namespace ln

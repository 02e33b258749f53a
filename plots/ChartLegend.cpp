#include "plots/ChartLegend.h"

#include "plots/ChartPlot.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>

namespace ln {

namespace {

constexpr double kPadding = 4;
constexpr double kColumnGap = 8;
constexpr int kColumns = 4;

QString Number(double value) {
    return QString::number(value, 'g', 5);
}

// Qwt prints and saves pictures by scaling the plot's screen coordinates to the
// device. A font sized in points would grow with the device's resolution on top
// of that scaling; a font sized in screen pixels grows with the scaling only.
QFont ScreenPixelFont(const QFont& font) {
    QFont pixels(font);
    pixels.setPixelSize(QFontInfo(font).pixelSize());
    return pixels;
}

// The canvas's colour behind a legend key, so that the key looks like its trace.
const QColor kKeyBackground(Qt::black);

} // namespace

std::vector<QStringList> ChartLegendRows(const ChartPlot& plot) {
    const QString* headings = plot.LegendHeadings();
    std::vector<QStringList> rows{{headings[0], headings[1], headings[2], headings[3]}};
    const ChartModel& model = plot.Model();
    for (std::size_t c = 0; c < model.ChannelCount(); ++c) {
        const QString title = QString::fromStdString(model.ChannelTitle(c));
        const ChannelStats& stats = model.Points(c).Stats();
        if (stats.Count == 0)
            rows.push_back({title, QStringLiteral("Empty"), QString(), QString()});
        else
            rows.push_back({title, Number(stats.Max), Number(stats.Min), Number(stats.Mean())});
    }
    return rows;
}

ChartLegend::ChartLegend(ChartPlot& plot) : QwtAbstractLegend(&plot), plot_(plot) {
    setObjectName(QStringLiteral("chartLegend"));
}

ChartLegend::Layout ChartLegend::LayOut(const std::vector<QStringList>& rows) const {
    Layout layout;
    layout.Font = ScreenPixelFont(font());
    QFont bold = layout.Font;
    bold.setBold(true);
    const QFontMetricsF plain(layout.Font);
    const QFontMetricsF heading(bold);
    layout.LineHeight = std::ceil(std::max(plain.height(), heading.height()));
    layout.KeyWidth = std::ceil(1.5 * layout.LineHeight);
    layout.ColumnWidths.assign(kColumns, 0);
    bool empty = true;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const QFontMetricsF& metrics = r == 0 ? heading : plain;
        for (int c = 0; c < rows[r].size() && c < kColumns; ++c) {
            double width = std::ceil(metrics.horizontalAdvance(rows[r][c]));
            if (c == 0 && r > 0)
                width += layout.KeyWidth + kPadding;
            double& column = layout.ColumnWidths[std::size_t(c)];
            column = std::max(column, width);
        }
        if (r > 0 && !rows[r][2].isEmpty())
            empty = false;
    }
    if (empty)
        widest_.clear();
    widest_.resize(kColumns, 0);
    for (std::size_t c = 0; c < std::size_t(kColumns); ++c) {
        widest_[c] = std::max(widest_[c], layout.ColumnWidths[c]);
        layout.ColumnWidths[c] = widest_[c];
    }
    double width = 2 * kPadding + kColumnGap * (kColumns - 1);
    for (double w : layout.ColumnWidths)
        width += w;
    layout.Size = QSizeF(width, 2 * kPadding + double(rows.size()) * layout.LineHeight);
    return layout;
}

QSize ChartLegend::sizeHint() const {
    const QSizeF size = LayOut(ChartLegendRows(plot_)).Size;
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

bool ChartLegend::Refresh() {
    update();
    const QSize size = sizeHint();
    if (size == laidOut_)
        return false;
    laidOut_ = size;
    updateGeometry();
    return true;
}

void ChartLegend::renderLegend(QPainter* painter, const QRectF& rect, bool fillBackground) const {
    if (fillBackground)
        painter->fillRect(rect, palette().window());
    const auto rows = ChartLegendRows(plot_);
    const Layout layout = LayOut(rows);
    const QColor ink = palette().color(QPalette::WindowText);
    painter->save();
    double y = rect.top() + kPadding;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        QFont font = layout.Font;
        font.setBold(r == 0);
        painter->setFont(font);
        painter->setPen(ink);
        double x = rect.left() + kPadding;
        for (int c = 0; c < rows[r].size() && c < kColumns; ++c) {
            QRectF box(x, y, layout.ColumnWidths[std::size_t(c)], layout.LineHeight);
            if (c == 0 && r > 0 && plot_.Curve(r - 1) != nullptr) {
                // The key: a piece of the trace on the canvas's black, then the title
                // in the legend's own ink, readable on silver and in grey.
                const QRectF key(x, y + 2, layout.KeyWidth, layout.LineHeight - 4);
                painter->fillRect(key, kKeyBackground);
                QPen trace = plot_.Curve(r - 1)->pen();
                trace.setWidthF(std::max(2.0, trace.widthF()));
                painter->setPen(trace);
                painter->drawLine(QPointF(key.left() + 2, key.center().y()),
                                  QPointF(key.right() - 2, key.center().y()));
                painter->setPen(ink);
                box.setLeft(key.right() + kPadding);
            }
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, rows[r][c]);
            x += layout.ColumnWidths[std::size_t(c)] + kColumnGap;
        }
        y += layout.LineHeight;
    }
    painter->restore();
}

void ChartLegend::paintEvent(QPaintEvent* event) {
    QwtAbstractLegend::paintEvent(event);
    QPainter painter(this);
    renderLegend(&painter, contentsRect(), false);
}

} // namespace ln

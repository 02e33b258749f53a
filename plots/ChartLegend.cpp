#include "plots/ChartLegend.h"

#include "plots/ChartPlot.h"

#include <QPainter>
#include <QPen>
#include <qwt_plot_curve.h>

#include <algorithm>

namespace ln {

namespace {

constexpr int kPadding = 4;
constexpr int kColumnGap = 8;

QString Number(double value) {
    return QString::number(value, 'g', 5);
}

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

std::vector<int> ChartLegend::ColumnWidths(const std::vector<QStringList>& rows) const {
    const QFontMetrics metrics(font());
    // Room for a typical number, so the legend does not jitter as values change.
    const int numberWidth = metrics.horizontalAdvance(QStringLiteral("-00.0000"));
    std::vector<int> widths(4, 0);
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size() && i < 4; ++i)
            widths[std::size_t(i)] =
                std::max({widths[std::size_t(i)], metrics.horizontalAdvance(row[i]),
                          i == 0 ? 0 : numberWidth});
    return widths;
}

QSize ChartLegend::sizeHint() const {
    const auto rows = ChartLegendRows(plot_);
    const auto widths = ColumnWidths(rows);
    int width = 2 * kPadding + kColumnGap * 3;
    for (int w : widths)
        width += w;
    const int height = 2 * kPadding + int(rows.size()) * QFontMetrics(font()).height();
    return {width, height};
}

void ChartLegend::renderLegend(QPainter* painter, const QRectF& rect, bool fillBackground) const {
    if (fillBackground)
        painter->fillRect(rect, palette().window());
    const auto rows = ChartLegendRows(plot_);
    const auto widths = ColumnWidths(rows);
    painter->save();
    painter->setFont(font());
    const double lineHeight = QFontMetricsF(font()).height();
    double y = rect.top() + kPadding;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        double x = rect.left() + kPadding;
        // Each channel's title in its curve's colour, like a legend key.
        QColor ink = palette().color(QPalette::WindowText);
        if (r > 0 && plot_.Curve(r - 1) != nullptr)
            ink = plot_.Curve(r - 1)->pen().color().darker(170);
        for (int c = 0; c < rows[r].size() && c < 4; ++c) {
            painter->setPen(c == 0 && r > 0 ? ink : palette().color(QPalette::WindowText));
            QFont f = font();
            f.setBold(r == 0);
            painter->setFont(f);
            painter->drawText(QRectF(x, y, widths[std::size_t(c)], lineHeight),
                              Qt::AlignLeft | Qt::AlignVCenter, rows[r][c]);
            x += widths[std::size_t(c)] + kColumnGap;
        }
        y += lineHeight;
    }
    painter->restore();
}

void ChartLegend::paintEvent(QPaintEvent* event) {
    QwtAbstractLegend::paintEvent(event);
    QPainter painter(this);
    renderLegend(&painter, contentsRect(), false);
}

} // namespace ln

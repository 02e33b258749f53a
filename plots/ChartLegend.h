// The chart's legend: one row per channel with its title and its largest,
// smallest and mean value since the last clear ("Empty" before the first point).
// It draws the same table on screen and into prints and pictures.
#pragma once

#include <QString>
#include <QStringList>
#include <qwt_abstract_legend.h>

#include <vector>

namespace ln {

class ChartPlot;

// The legend's rows as text, kept apart from the painting.
std::vector<QStringList> ChartLegendRows(const ChartPlot& plot);

class ChartLegend : public QwtAbstractLegend {
    Q_OBJECT
public:
    explicit ChartLegend(ChartPlot& plot);

    void renderLegend(QPainter* painter, const QRectF& rect, bool fillBackground) const override;
    bool isEmpty() const override { return false; }
    QSize sizeHint() const override;

public slots:
    // The chart pushes its own rows; Qwt's item notifications carry nothing we use.
    void updateLegend(const QVariant&, const QList<QwtLegendData>&) override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> ColumnWidths(const std::vector<QStringList>& rows) const;

    ChartPlot& plot_;
};

} // namespace ln

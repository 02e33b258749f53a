// The chart's legend: one row per channel with a key in its curve's colour, its
// title and its largest, smallest and mean value since the last clear ("Empty"
// before the first point). It draws the same table on screen and into prints and
// pictures, and is as wide as its texts.
#pragma once

#include <QFont>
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

    // Where renderLegend puts each text of rows, relative to the legend's top left
    // corner; the tests check that each text fits its box on any device.
    struct Layout {
        QFont Font;
        double LineHeight = 0;
        double KeyWidth = 0;
        std::vector<double> ColumnWidths;
        QSizeF Size;
    };
    Layout LayOut(const std::vector<QStringList>& rows) const;

    // New values: repaints; true when a text outgrew its column and the plot has to
    // make room.
    bool Refresh();

public slots:
    // The chart pushes its own rows; Qwt's item notifications carry nothing we use.
    void updateLegend(const QVariant&, const QList<QwtLegendData>&) override {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChartPlot& plot_;
    // Each column's widest text since the last clear, so that the legend widens
    // once for a longer number rather than jumping with every value.
    mutable std::vector<double> widest_;
    QSize laidOut_; // the size the plot last made room for
};

} // namespace ln

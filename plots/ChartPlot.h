// A chart widget: a Qwt plot that draws a ChartModel. Curves read the model's
// point stores directly; an append that leaves the axes standing draws only the
// new segment (and the dropped one), one that scrolls the time axis moves the
// canvas's picture and draws the strip that came uncovered, and any other move of
// an axis replots. The texts the translation plans set are declared properties
// (language/ChartTextProperties.h).
#pragma once

#include "plots/ChartModel.h"

#include <QColor>
#include <QString>
#include <qwt_plot.h>

#include <vector>

class QwtPlotCurve;
class QwtPlotGrid;
class QRegion;

namespace ln {

class ChartCanvas;
class ChartLegend;

struct ChartLook {
    bool Legend = false;
    bool Staircase = false;
    int TimeLabelDigits = 3; // significant digits of the labels; 0: whole numbers
    int ValueLabelDigits = 3;
    int TimeMinorTicks = 0; // 0: Qwt's choice
    std::vector<QColor> ChannelColors{QColor(255, 255, 0), QColor(64, 128, 255)};
    // Unit titles of the axes; the cursor readings carry the same units.
    QString TimeUnit = QStringLiteral("s");
    std::vector<QString> ValueUnits{QStringLiteral("V"), QStringLiteral("A")};
};

class ChartPlot : public QwtPlot {
    Q_OBJECT
    Q_PROPERTY(QString title READ TitleText WRITE SetTitleText)
    Q_PROPERTY(QString channel0Title READ Channel0Title WRITE SetChannel0Title)
    Q_PROPERTY(QString channel1Title READ Channel1Title WRITE SetChannel1Title)
    Q_PROPERTY(QString legendTitleText READ LegendTitleText WRITE SetLegendTitleText)
    Q_PROPERTY(QString legendMaxText READ LegendMaxText WRITE SetLegendMaxText)
    Q_PROPERTY(QString legendMinText READ LegendMinText WRITE SetLegendMinText)
    Q_PROPERTY(QString legendMeanText READ LegendMeanText WRITE SetLegendMeanText)
    Q_PROPERTY(QString timeAxisTitle READ TimeAxisTitle WRITE SetTimeAxisTitle)
    Q_PROPERTY(QString valueAxis0Title READ ValueAxis0Title WRITE SetValueAxis0Title)
    Q_PROPERTY(QString valueAxis1Title READ ValueAxis1Title WRITE SetValueAxis1Title)
    Q_PROPERTY(QString csvFilterText READ CsvFilterText WRITE SetCsvFilterText)
public:
    ChartPlot(const ChartSetup& setup, const ChartLook& look, QWidget* parent = nullptr);
    ~ChartPlot() override;

    ChartModel& Model() { return model_; }
    const ChartModel& Model() const { return model_; }

    // A reading taken now, timed from this chart's origin.
    void AppendReading(std::size_t channel, double value);
    void AppendPoint(std::size_t channel, ChartPoint point);
    // Shows whatever changed in the model: axes, curves and legend.
    void Refresh();
    // Takes the axis ranges a Qwt tool (zoomer, panner, magnifier) set on the plot.
    void TakeAxesFromPlot();

    // A new layout that moves an axis's pixels makes the canvas's picture stale.
    void updateLayout() override;
    // Into a part of the canvas a trace draws only its points near that part.
    void drawItems(QPainter* painter, const QRectF& canvasRect,
                   const QwtScaleMap maps[axisCnt]) const override;

    QwtPlotCurve* Curve(std::size_t channel) const { return curves_.at(channel); }
    QwtPlot::Axis ValueAxisId(std::size_t axis) const;
    // How many replots appends caused, and how many scrolled the picture instead;
    // the benchmark and the tests watch them.
    std::size_t ReplotCount() const { return replots_; }
    std::size_t ScrollCount() const { return scrolls_; }

    QString TitleText() const;
    void SetTitleText(const QString& text);
    QString Channel0Title() const { return ChannelTitle(0); }
    void SetChannel0Title(const QString& text) { SetChannelTitle(0, text); }
    QString Channel1Title() const { return ChannelTitle(1); }
    void SetChannel1Title(const QString& text) { SetChannelTitle(1, text); }
    QString LegendTitleText() const { return legendHeadings_[0]; }
    void SetLegendTitleText(const QString& text) { SetLegendHeading(0, text); }
    QString LegendMaxText() const { return legendHeadings_[1]; }
    void SetLegendMaxText(const QString& text) { SetLegendHeading(1, text); }
    QString LegendMinText() const { return legendHeadings_[2]; }
    void SetLegendMinText(const QString& text) { SetLegendHeading(2, text); }
    QString LegendMeanText() const { return legendHeadings_[3]; }
    void SetLegendMeanText(const QString& text) { SetLegendHeading(3, text); }
    const QString* LegendHeadings() const { return legendHeadings_; }
    // The save dialog's filter for the chart's points, without its pattern.
    QString CsvFilterText() const { return csvFilterText_; }
    void SetCsvFilterText(const QString& text) { csvFilterText_ = text; }
    // The axes' unit titles.
    QString TimeAxisTitle() const { return AxisTitleText(xBottom); }
    void SetTimeAxisTitle(const QString& text) { SetAxisTitleText(xBottom, text); }
    QString ValueAxis0Title() const { return AxisTitleText(ValueAxisId(0)); }
    void SetValueAxis0Title(const QString& text) { SetAxisTitleText(ValueAxisId(0), text); }
    QString ValueAxis1Title() const { return AxisTitleText(ValueAxisId(1)); }
    void SetValueAxis1Title(const QString& text) { SetAxisTitleText(ValueAxisId(1), text); }

signals:
    void doubleClicked();
    // A left click on the data area itself.
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Appends to a hidden chart only store; showing draws what they did.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString ChannelTitle(std::size_t channel) const;
    QString AxisTitleText(int axis) const;
    void SetAxisTitleText(int axis, const QString& text);
    void SetChannelTitle(std::size_t channel, const QString& text);
    void SetLegendHeading(int column, const QString& text);
    void SyncAxes();
    void ShowTimeRange(const AxisRange& time);
    void Replot();
    bool HoldTimeAxisEnds();
    bool DrawIncrement(std::size_t channel, const AppendEffect& effect);
    bool ScrollTo(const AxisRange& time, std::size_t channel, const AppendEffect& effect);
    QRegion ChangedSegments(std::size_t channel, const AppendEffect& effect) const;
    bool OnlyTracesAndGrid() const;
    void FitLabelCounts();
    void UpdateLegend();

    ChartModel model_;
    std::vector<QwtPlotCurve*> curves_; // owned by the plot
    ChartCanvas* canvas_ = nullptr;     // owned by the plot
    // The grid's rows, apart from its columns: their dots follow the scroll.
    QwtPlotGrid* rowGrid_ = nullptr;
    // Set while the time axis follows the newest readings to the right. The time
    // axis is then shown from a whole pixel (at most one pixel later than the
    // model's range, so the newest point stays inside), so that each reading moves
    // the picture by whole pixels and a replot draws what the moves drew.
    bool scrolling_ = false;
    struct PixelGrid {
        bool Valid = false;
        double Step = 0;  // seconds per pixel
        double Index = 0; // the shown minimum in steps
        double Span = 0;
        double P1 = 0; // the time axis's pixels when it was shown
        double P2 = 0;
    } shownTime_;
    ChartLegend* legend_ = nullptr; // owned by the plot
    QString legendHeadings_[4] = {QStringLiteral("Title"), QStringLiteral("Max"),
                                  QStringLiteral("Min"), QStringLiteral("Mean")};
    std::size_t replots_ = 0;
    std::size_t scrolls_ = 0;
    QString csvFilterText_ = QStringLiteral("CSV of the points");
};

} // namespace ln

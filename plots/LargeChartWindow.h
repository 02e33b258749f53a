// The two large chart windows, TFormVoltageLargeChart and TFormCurrentLargeChart:
// a 500-point chart of one channel with its legend, data cursors, limit lines,
// zoom and scroll tools, printing and saving, and fields for the axes, the
// limits and the ring size. They are twins; LargeChartKind holds what differs.
#pragma once

#include "plots/ChartToolbar.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QAbstractButton;
class QGridLayout;

namespace ln {

class ChartCursors;
class ChartNavigation;
class ChartPlot;
class NumberField;
class PointStore;

struct LargeChartKind {
    const char* WindowName;   // objectName of the window
    const char* WindowTitle;  // "VoltagePlot" / "CurrentPlot"
    const char* ChartName;    // "iPlotScanVoltage" / "iPlotScanCurrent"
    const char* ChartTitle;   // "Voltage(V)" / "Current(A)"
    const char* ChannelTitle; // "Voltage" / "Current"
    const char* Unit;         // "V" / "A"
    bool ChartClickScrolls;   // the current window's chart click sets scroll mode
};

class TFormLargeChart : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t kRingSize = 500;

    TFormLargeChart(const LargeChartKind& kind, QWidget* parent);
    ~TFormLargeChart() override;

    ChartPlot& Chart() const { return *chart_; }
    ChartCursors& Cursors() const { return *cursors_; }
    const ChartToolbar& Toolbar() const { return *toolbar_; }
    NumberField* Field(const char* name) const;
    QAbstractButton* Button(const char* name) const;

    // Clears the channel and fills it with a copy of the main chart's points;
    // the main window then shows the window.
    void LoadPoints(const PointStore& points);
    // A reading from the polling loop; only a showing window takes it.
    void AppendReading(double value);
    // The model set-up: the value span is the model's maximum, the limits sit at
    // three quarters and one quarter of it.
    void SetModelMaximum(double maximum);

    // The toolbar's one handler; pressedIn is a toggle's state after the click.
    void sbScrollAxesModeClick(int tag, bool pressedIn);
    // Fills the fields from the chart (each time the window is shown).
    void FormShow();

    // What the Save button writes once a file is chosen: the points as CSV under
    // a ".csv" name, else the picture in the format the suffix names.
    void SaveTo(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildFields(QGridLayout* grid);
    void Print();
    void Save();
    void ApplyTools();

    const LargeChartKind& kind_;
    ChartPlot* chart_ = nullptr;
    std::unique_ptr<ChartToolbar> toolbar_;
    ChartCursors* cursors_ = nullptr;
    ChartNavigation* navigation_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    std::vector<NumberField*> fields_;
};

const LargeChartKind& VoltageLargeChartKind();
const LargeChartKind& CurrentLargeChartKind();

class TFormVoltageLargeChart : public TFormLargeChart {
    Q_OBJECT
public:
    explicit TFormVoltageLargeChart(QWidget* parent)
        : TFormLargeChart(VoltageLargeChartKind(), parent) {}
};

class TFormCurrentLargeChart : public TFormLargeChart {
    Q_OBJECT
public:
    explicit TFormCurrentLargeChart(QWidget* parent)
        : TFormLargeChart(CurrentLargeChartKind(), parent) {}
};

} // namespace ln

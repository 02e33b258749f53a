// The front panel's two strip charts, iPlotVoltage above iPlotCurrent, with their
// right-click menus, and the panel's way into the chart windows: readings go to
// the strip charts and to a showing large chart, the supply's model sets every
// chart's span and limits, and a double-click opens the large chart.
#pragma once

#include "plots/PreviewPlans.h"
#include "sequences/PanelListener.h"
#include "sequences/StepRecords.h"

#include <QObject>

#include <vector>

class QMenu;
class QWidget;

namespace ln {

class ChartPlot;
class TFormLargeChart;
class TFormProgramChart;
class TFormScanVoltage;

class MainWindowCharts : public QObject, public IPanelListener {
    Q_OBJECT
public:
    static constexpr std::size_t kRingSize = 300;

    // window: the front panel, whose children the chart windows are; parent:
    // where the two charts are placed.
    MainWindowCharts(QWidget* window, QWidget* parent);

    ChartPlot* iPlotVoltage() const { return voltage_; }
    ChartPlot* iPlotCurrent() const { return current_; }
    QMenu* pmMainVoltage() const { return voltageMenu_; }
    QMenu* pmMainCurrent() const { return currentMenu_; }

    // One shown status reply.
    void AppendReading(double voltage, double current);
    void StatusShown(double voltage, double current) override { AppendReading(voltage, current); }
    // The recognised model's maximum voltage and current set the charts.
    void ModelRecognised(const TPowerType& type) override;
    // The recognised model's limits: every chart's span, the large charts' limits.
    void ApplyModelLimits(double voltageLimit, double currentLimit);

    // Menu entries by tag: 0 "AutoScale", 1 "LargePlot", others nothing.
    void pmVoltageAutoScaleClick(int tag);
    void pmCurrentAutoScaleClick(int tag);
    void iPlotVoltageDblClick();
    void iPlotCurrentDblClick();

    // The two Plot buttons: draw the plan and show the preview modally. A sweep
    // step of 0 comes back as 1.
    void sbChartOptionClick(SweepSettings& sweep);
    void sbChartProgramClick(const std::vector<ProgramStepPlan>& steps);
    // The same from the sequences' own records: the sweep settings of the
    // settings block (its step set to 1 when it was 0) and the program steps.
    void sbChartOptionClick(TSettingsBlock& settings);
    void sbChartProgramClick(const std::vector<TProgramStep>& steps);

    // The chart windows, found among the front panel's children (null before
    // the window set has made them).
    TFormLargeChart* VoltageLargeChart() const;
    TFormLargeChart* CurrentLargeChart() const;
    TFormScanVoltage* ScanVoltage() const;
    TFormProgramChart* ProgramChart() const;

private:
    QMenu* BuildMenu(ChartPlot* chart, const char* menuName, const char* autoScaleName,
                     const char* largePlotName, void (MainWindowCharts::*handler)(int));
    void OpenLargeChart(ChartPlot* from, TFormLargeChart* window);

    QWidget* window_;
    ChartPlot* voltage_ = nullptr;
    ChartPlot* current_ = nullptr;
    QMenu* voltageMenu_ = nullptr;
    QMenu* currentMenu_ = nullptr;
};

} // namespace ln

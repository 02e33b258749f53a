#include "plots/MainWindowCharts.h"

#include "panel/MessageService.h"
#include "plots/ChartPlot.h"
#include "plots/LargeChartWindow.h"
#include "plots/PreviewWindows.h"

#include <QAction>
#include <QMenu>

namespace ln {

namespace {

ChartPlot* BuildStripChart(QWidget* parent, const char* name, const char* title, const char* unit,
                           int timeDigits, int valueDigits) {
    ChartSetup setup;
    setup.Channels = {{"A", MainWindowCharts::kRingSize, 0}};
    setup.TimeAxis = {0, 100};
    setup.ValueAxes = {{0, 100}};
    ChartLook look;
    look.TimeLabelDigits = timeDigits;
    look.ValueLabelDigits = valueDigits;
    look.ValueUnits = {QString::fromLatin1(unit)};
    auto* chart = new ChartPlot(setup, look, parent);
    chart->setObjectName(QString::fromLatin1(name));
    chart->SetTitleText(QString::fromLatin1(title));
    chart->setMinimumSize(200, 100);
    chart->setContextMenuPolicy(Qt::CustomContextMenu);
    return chart;
}

} // namespace

MainWindowCharts::MainWindowCharts(QWidget* window, QWidget* parent)
    : QObject(window), window_(window) {
    voltage_ = BuildStripChart(parent, "iPlotVoltage", "Voltage(V)", "V", 3, 3);
    current_ = BuildStripChart(parent, "iPlotCurrent", "Current(A)", "A", 0, 2);
    voltageMenu_ = BuildMenu(voltage_, "pmMainVoltage", "pmVoltageAutoScale", "pmVoltageLargePlot",
                             &MainWindowCharts::pmVoltageAutoScaleClick);
    currentMenu_ = BuildMenu(current_, "pmMainCurrent", "pmCurrentAutoScale", "pmCurrentLargePlot",
                             &MainWindowCharts::pmCurrentAutoScaleClick);
    connect(voltage_, &ChartPlot::doubleClicked, this, &MainWindowCharts::iPlotVoltageDblClick);
    connect(current_, &ChartPlot::doubleClicked, this, &MainWindowCharts::iPlotCurrentDblClick);
}

QMenu* MainWindowCharts::BuildMenu(ChartPlot* chart, const char* menuName,
                                   const char* autoScaleName, const char* largePlotName,
                                   void (MainWindowCharts::*handler)(int)) {
    auto* menu = new QMenu(chart);
    menu->setObjectName(QString::fromLatin1(menuName));
    const std::pair<const char*, const char*> entries[] = {{autoScaleName, "AutoScale"},
                                                           {largePlotName, "LargePlot"}};
    int tag = 0;
    for (const auto& [name, text] : entries) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::fromLatin1(name));
        action->setData(tag++);
        // Both entries share the chart's one handler, told apart by their tags.
        connect(action, &QAction::triggered, this,
                [this, handler, action] { (this->*handler)(action->data().toInt()); });
    }
    connect(chart, &QWidget::customContextMenuRequested, menu,
            [menu, chart](const QPoint& pos) { menu->popup(chart->mapToGlobal(pos)); });
    return menu;
}

TFormLargeChart* MainWindowCharts::VoltageLargeChart() const {
    return window_->findChild<TFormVoltageLargeChart*>(QString(), Qt::FindDirectChildrenOnly);
}

TFormLargeChart* MainWindowCharts::CurrentLargeChart() const {
    return window_->findChild<TFormCurrentLargeChart*>(QString(), Qt::FindDirectChildrenOnly);
}

TFormScanVoltage* MainWindowCharts::ScanVoltage() const {
    return window_->findChild<TFormScanVoltage*>(QString(), Qt::FindDirectChildrenOnly);
}

TFormProgramChart* MainWindowCharts::ProgramChart() const {
    return window_->findChild<TFormProgramChart*>(QString(), Qt::FindDirectChildrenOnly);
}

void MainWindowCharts::AppendReading(double voltage, double current) {
    current_->AppendReading(0, current);
    voltage_->AppendReading(0, voltage);
    if (TFormLargeChart* large = VoltageLargeChart())
        large->AppendReading(voltage);
    if (TFormLargeChart* large = CurrentLargeChart())
        large->AppendReading(current);
}

void MainWindowCharts::ApplyModelLimits(double voltageLimit, double currentLimit) {
    if (TFormProgramChart* program = ProgramChart())
        program->SetModelMaximum(voltageLimit, currentLimit);
    if (TFormLargeChart* large = CurrentLargeChart())
        large->SetModelMaximum(currentLimit);
    if (TFormScanVoltage* sweep = ScanVoltage())
        sweep->SetModelMaximum(voltageLimit);
    if (TFormLargeChart* large = VoltageLargeChart())
        large->SetModelMaximum(voltageLimit);
    voltage_->Model().ValueAxis(0).SetSpan(voltageLimit);
    current_->Model().ValueAxis(0).SetSpan(currentLimit);
    voltage_->Refresh();
    current_->Refresh();
}

void MainWindowCharts::ModelRecognised(const TPowerType& type) {
    ApplyModelLimits(type.MaxVoltage, type.MaxCurrent);
}

void MainWindowCharts::pmVoltageAutoScaleClick(int tag) {
    if (tag == 0) {
        voltage_->Model().AutoScale();
        voltage_->Refresh();
    } else if (tag == 1) {
        iPlotVoltageDblClick();
    }
}

void MainWindowCharts::pmCurrentAutoScaleClick(int tag) {
    if (tag == 0) {
        current_->Model().AutoScale();
        current_->Refresh();
    } else if (tag == 1) {
        iPlotCurrentDblClick();
    }
}

void MainWindowCharts::iPlotVoltageDblClick() {
    OpenLargeChart(voltage_, VoltageLargeChart());
}

void MainWindowCharts::iPlotCurrentDblClick() {
    OpenLargeChart(current_, CurrentLargeChart());
}

void MainWindowCharts::OpenLargeChart(ChartPlot* from, TFormLargeChart* window) {
    if (window == nullptr)
        return;
    window->LoadPoints(from->Model().Points(0));
    window->exec();
}

void MainWindowCharts::sbChartOptionClick(SweepSettings& sweep) {
    TFormScanVoltage* preview = ScanVoltage();
    if (preview == nullptr)
        return;
    try {
        preview->LoadSweepPreview(sweep);
    } catch (const PreviewTooLargeError& e) {
        ShowMessageBox(window_, QString::fromUtf8(e.what()));
        return;
    }
    preview->exec();
}

void MainWindowCharts::sbChartProgramClick(const std::vector<ProgramStepPlan>& steps) {
    TFormProgramChart* preview = ProgramChart();
    if (preview == nullptr)
        return;
    preview->LoadProgramPreview(steps);
    preview->exec();
}

} // namespace ln

namespace ln {

void MainWindowCharts::sbChartOptionClick(TSettingsBlock& settings) {
    SweepSettings sweep{settings.SweepStart, settings.SweepStop, settings.SweepStep,
                        settings.SweepDelay};
    sbChartOptionClick(sweep);
    settings.SweepStep = sweep.Step;
}

void MainWindowCharts::sbChartProgramClick(const std::vector<TProgramStep>& steps) {
    std::vector<ProgramStepPlan> plans;
    plans.reserve(steps.size());
    for (const TProgramStep& step : steps)
        plans.push_back({step.StepVoltage, step.StepCurrent, step.StepTime, int(step.StepUnit)});
    sbChartProgramClick(plans);
}

} // namespace ln

#include "plots/PreviewWindows.h"

#include "panel/MessageService.h"
#include "plots/ChartNavigation.h"
#include "plots/ChartOutput.h"
#include "plots/ChartPlot.h"
#include "plots/ChartWindowParts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ln {

namespace {

ChartLook PreviewLook() {
    ChartLook look;
    look.Legend = true;
    look.Staircase = true;
    look.TimeLabelDigits = 0;
    look.ValueLabelDigits = 3;
    look.TimeMinorTicks = 5;
    look.ChannelColors = {QColor(255, 255, 0), QColor(64, 128, 255)};
    return look;
}

ChartLook SweepLook() {
    ChartLook look = PreviewLook();
    look.ValueUnits = {QStringLiteral("V")};
    return look;
}

ChartSetup SweepSetup() {
    ChartSetup setup;
    setup.Channels = {{"Voltage", 0, 0}};
    setup.TimeAxis = {0, 20};
    setup.ValueAxes = {{0, 100}};
    return setup;
}

ChartSetup ProgramSetup() {
    ChartSetup setup;
    setup.Channels = {{"Voltage", 0, 0}, {"Current", 0, 1}};
    setup.TimeAxis = {0, 20};
    setup.ValueAxes = {{0, 100}, {0, 100}};
    return setup;
}

} // namespace

TFormPreviewChart::TFormPreviewChart(const char* objectName, const char* title,
                                     const ChartSetup& setup, const ChartLook& look,
                                     const char* chartTitle, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromLatin1(title));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(2);
    column->addLayout(buttonRow);
    chart_ = new ChartPlot(setup, look, this);
    chart_->setObjectName(QStringLiteral("iPlotScanVoltage"));
    chart_->SetTitleText(QString::fromLatin1(chartTitle));
    // Wide enough for two value axes, the legend and a readable time axis between them.
    chart_->setMinimumSize(720, 360);
    column->addWidget(chart_, 1);

    toolbar_ = std::make_unique<ChartToolbar>(chart_->Model(), kTagMarker1);
    navigation_ = new ChartNavigation(*chart_, [this] { return toolbar_->State().AxisMode; });
    buttons_ =
        BuildToolButtons(this, buttonRow, PreviewChartButtons(), [this](int tag, bool pressedIn) {
            sbScrollAxesModeClick(tag, pressedIn);
        });

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BuildCloseButton(this, "tbClose"));
    column->addLayout(bottom);
}

TFormPreviewChart::~TFormPreviewChart() = default;

QAbstractButton* TFormPreviewChart::Button(const char* name) const {
    for (QAbstractButton* button : buttons_)
        if (button->objectName() == QLatin1String(name))
            return button;
    return nullptr;
}

void TFormPreviewChart::sbScrollAxesModeClick(int tag, bool pressedIn) {
    const ChartCommand command = toolbar_->sbScrollAxesModeClick(tag, pressedIn);
    try {
        if (command == ChartCommand::Print) {
            const PrintTarget target = ChoosePrintTarget(this);
            if (!target.Empty())
                PrintChart(*chart_, target, QStringLiteral("Untitled"));
            return;
        }
        if (command == ChartCommand::Save) {
            const QString path =
                PathForFilter(ChooseSaveFile(this, QStringLiteral("Save plot to file"),
                                             QStringLiteral("Untitled"), ChartPictureFilters()));
            if (path.isEmpty())
                return;
            SaveChartPicture(*chart_, path);
            return;
        }
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromUtf8(e.what()));
        return;
    }
    navigation_->SetZoomRectangle(toolbar_->State().ZoomRectangle);
    chart_->Refresh();
}

void TFormPreviewChart::Fill(std::size_t channel, const std::vector<ChartPoint>& points) {
    ChartModel& model = chart_->Model();
    for (const ChartPoint& p : points)
        model.AppendPoint(channel, p);
}

TFormScanVoltage::TFormScanVoltage(QWidget* parent)
    : TFormPreviewChart("FormScanVoltage", "SweepVoltage", SweepSetup(), SweepLook(), "Voltage(V)",
                        parent) {}

void TFormScanVoltage::LoadSweepPreview(SweepSettings& sweep) {
    ChartModel& model = Chart().Model();
    // The zero step is replaced in the sweep's own settings, drawn or not.
    if (sweep.Step == 0)
        sweep.Step = 1;
    const SweepPreview preview = BuildSweepPreview(sweep);
    model.ClearAll();
    model.TimeAxis().SetSpan(preview.TimeSpan);
    Fill(0, preview.Points);
    Chart().Refresh();
}

void TFormScanVoltage::SetModelMaximum(double voltageLimit) {
    Chart().Model().ValueAxis(0).SetSpan(voltageLimit);
    Chart().Refresh();
}

TFormProgramChart::TFormProgramChart(QWidget* parent)
    : TFormPreviewChart("FormProgramChart", "ProgramPlot", ProgramSetup(), PreviewLook(),
                        "Voltage/Current", parent) {}

void TFormProgramChart::LoadProgramPreview(const std::vector<ProgramStepPlan>& steps) {
    ChartModel& model = Chart().Model();
    model.ClearAll();
    const ProgramPreview preview = BuildProgramPreview(steps);
    Fill(0, preview.Voltage);
    Fill(1, preview.Current);
    Chart().Refresh();
}

void TFormProgramChart::SetModelMaximum(double voltageLimit, double currentLimit) {
    Chart().Model().ValueAxis(0).SetSpan(voltageLimit);
    Chart().Model().ValueAxis(1).SetSpan(currentLimit);
    Chart().Refresh();
}

} // namespace ln

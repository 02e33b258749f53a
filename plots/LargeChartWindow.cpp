#include "plots/LargeChartWindow.h"

#include "panel/MessageService.h"
#include "plots/ChartCursors.h"
#include "plots/ChartNavigation.h"
#include "plots/ChartOutput.h"
#include "plots/ChartPlot.h"
#include "plots/ChartWindowParts.h"
#include "plots/PointsCsv.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ln {

namespace {

ChartSetup LargeChartSetup(const LargeChartKind& kind) {
    ChartSetup setup;
    setup.Channels = {{kind.ChannelTitle, TFormLargeChart::kRingSize, 0}};
    setup.TimeAxis = {0, 50};
    setup.ValueAxes = {{0, 100}};
    return setup;
}

ChartLook LargeChartLook(const LargeChartKind& kind) {
    ChartLook look;
    look.Legend = true;
    look.TimeLabelDigits = 0;
    look.ValueLabelDigits = 3;
    look.TimeMinorTicks = 5;
    look.ValueUnits = {QString::fromLatin1(kind.Unit)};
    if (kind.Unit[0] == 'A')
        look.ChannelColors = {QColor(64, 160, 255)};
    return look;
}

struct FieldSpec {
    const char* name;
    const char* label;
    const char* labelName;
    int decimals;
    bool unit;
};

// Below the chart, in two columns, as the windows were laid out.
const FieldSpec kFields[] = {
    {"iAnalogOutputYSpan", "Y-Axes Span", "StaticText1", 0, true},
    {"iAnalogOutputYMin", "Y-Axes Min", "StaticText2", 0, true},
    {"iAnalogOutputXSpan", "X-Axes Span", "StaticText5", 0, false},
    {"iAnalogOutputXMin", "X-Axes Min ", "StaticText6", 0, false},
    {"iAnalogOutputLimit1", "Limit1 Position", "StaticText3", 1, true},
    {"iAnalogOutputLimit2", "Limit2 Position", "StaticText4", 1, true},
    {"iAnalogOutputBufSize", "RingBufferSize", "StaticText7", 0, false},
};

} // namespace

const LargeChartKind& VoltageLargeChartKind() {
    static const LargeChartKind kind{"FormVoltageLargeChart",
                                     "VoltagePlot",
                                     "iPlotScanVoltage",
                                     "Voltage(V)",
                                     "Voltage",
                                     "V",
                                     false};
    return kind;
}

const LargeChartKind& CurrentLargeChartKind() {
    static const LargeChartKind kind{"FormCurrentLargeChart",
                                     "CurrentPlot",
                                     "iPlotScanCurrent",
                                     "Current(A)",
                                     "Current",
                                     "A",
                                     true};
    return kind;
}

TFormLargeChart::TFormLargeChart(const LargeChartKind& kind, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    setObjectName(QString::fromLatin1(kind.WindowName));
    setWindowTitle(QString::fromLatin1(kind.WindowTitle));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(2);
    column->addLayout(buttonRow);

    chart_ = new ChartPlot(LargeChartSetup(kind), LargeChartLook(kind), this);
    chart_->setObjectName(QString::fromLatin1(kind.ChartName));
    chart_->SetTitleText(QString::fromLatin1(kind.ChartTitle));
    chart_->setMinimumSize(640, 360);
    column->addWidget(chart_, 1);

    toolbar_ = std::make_unique<ChartToolbar>(chart_->Model(), kTagResumeTracking);
    cursors_ = new ChartCursors(*chart_);
    navigation_ = new ChartNavigation(*chart_, [this] { return toolbar_->State().AxisMode; });
    buttons_ =
        BuildToolButtons(this, buttonRow, LargeChartButtons(), [this](int tag, bool pressedIn) {
            sbScrollAxesModeClick(tag, pressedIn);
        });
    if (kind.ChartClickScrolls)
        connect(chart_, &ChartPlot::clicked, this,
                [this] { sbScrollAxesModeClick(kTagScrollAxes, false); });

    auto* grid = new QGridLayout;
    column->addLayout(grid);
    BuildFields(grid);

    auto* bottom = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Move X/Y-Axes to zoom or scroll plot"), this);
    hint->setObjectName(QStringLiteral("StaticText8"));
    bottom->addWidget(hint, 1);
    bottom->addWidget(BuildCloseButton(this, "tbCancel"));
    column->addLayout(bottom);
}

TFormLargeChart::~TFormLargeChart() = default;

void TFormLargeChart::BuildFields(QGridLayout* grid) {
    int index = 0;
    for (const FieldSpec& spec : kFields) {
        const int row = index / 2;
        const int col = (index % 2) * 3;
        auto* label = new QLabel(QString::fromLatin1(spec.label), this);
        label->setObjectName(QString::fromLatin1(spec.labelName));
        auto* field = new NumberField(spec.name, spec.decimals, this);
        grid->addWidget(label, row, col);
        grid->addWidget(field, row, col + 1);
        if (spec.unit)
            grid->addWidget(new QLabel(QString::fromLatin1(kind_.Unit), this), row, col + 2);
        fields_.push_back(field);
        ++index;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    ChartModel* model = &chart_->Model();
    const auto onChange = [this](const char* name, auto apply) {
        connect(Field(name), qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, apply](double value) {
                    apply(value);
                    chart_->Refresh();
                });
    };
    onChange("iAnalogOutputYSpan", [model](double v) { model->ValueAxis(0).SetSpan(v); });
    onChange("iAnalogOutputYMin", [model](double v) { model->ValueAxis(0).SetMin(v); });
    onChange("iAnalogOutputXSpan", [model](double v) { model->TimeAxis().SetSpan(v); });
    onChange("iAnalogOutputXMin", [model](double v) { model->TimeAxis().SetMin(v); });
    onChange("iAnalogOutputLimit1", [this](double v) { cursors_->SetLimitPosition(0, v); });
    onChange("iAnalogOutputLimit2", [this](double v) { cursors_->SetLimitPosition(1, v); });
    onChange("iAnalogOutputBufSize", [this, model](double v) {
        // A size the ring cannot take is refused; the field goes back to the size in use.
        if (!model->Points(0).SetRingSizeFromField(v))
            Field("iAnalogOutputBufSize")->Show(double(model->Points(0).RingSize()));
    });
}

NumberField* TFormLargeChart::Field(const char* name) const {
    for (NumberField* field : fields_)
        if (field->objectName() == QLatin1String(name))
            return field;
    return nullptr;
}

QAbstractButton* TFormLargeChart::Button(const char* name) const {
    for (QAbstractButton* button : buttons_)
        if (button->objectName() == QLatin1String(name))
            return button;
    return nullptr;
}

void TFormLargeChart::LoadPoints(const PointStore& points) {
    chart_->Model().CopyPoints(0, points);
    if (isVisible())
        chart_->Refresh();
}

void TFormLargeChart::AppendReading(double value) {
    if (isVisible())
        chart_->AppendReading(0, value);
}

void TFormLargeChart::SetModelMaximum(double maximum) {
    chart_->Model().ValueAxis(0).SetSpan(maximum);
    cursors_->SetLimitPosition(0, 0.75 * maximum);
    cursors_->SetLimitPosition(1, 0.25 * maximum);
    if (isVisible())
        chart_->Refresh();
}

void TFormLargeChart::sbScrollAxesModeClick(int tag, bool pressedIn) {
    const ChartCommand command = toolbar_->sbScrollAxesModeClick(tag, pressedIn);
    switch (command) {
    case ChartCommand::Print:
        Print();
        return;
    case ChartCommand::Save:
        Save();
        return;
    case ChartCommand::None:
        break;
    }
    ApplyTools();
    chart_->Refresh();
}

void TFormLargeChart::ApplyTools() {
    const ChartToolState& state = toolbar_->State();
    navigation_->SetZoomRectangle(state.ZoomRectangle);
    cursors_->SetDraggingEnabled(!state.ZoomRectangle);
    for (int cursor = 0; cursor < 3; ++cursor)
        if (cursors_->CursorShown(cursor) != state.MarkerShown[std::size_t(cursor)])
            cursors_->ShowCursor(cursor, state.MarkerShown[std::size_t(cursor)]);
    if (cursors_->LimitsShown() != state.LimitsShown)
        cursors_->ShowLimits(state.LimitsShown);
    cursors_->UpdateReadings();
}

void TFormLargeChart::FormShow() {
    const ChartModel& model = chart_->Model();
    const double values[] = {model.ValueAxis(0).Range().Span,   model.ValueAxis(0).Range().Min,
                             model.TimeAxis().Range().Span,     model.TimeAxis().Range().Min,
                             cursors_->LimitPosition(0),        cursors_->LimitPosition(1),
                             double(model.Points(0).RingSize())};
    // Setting a field would write the same value straight back; skip that round trip.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i]->Show(values[i]);
}

void TFormLargeChart::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TFormLargeChart::Print() {
    try {
        const PrintTarget target = ChoosePrintTarget(this);
        if (!target.Empty())
            PrintChart(*chart_, target, QStringLiteral("Untitled"));
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromUtf8(e.what()));
    }
}

void TFormLargeChart::Save() {
    const QString filters = ChartPictureFilters() + QStringLiteral(";;") + chart_->CsvFilterText() +
                            QStringLiteral(" (*.csv)");
    const QString path = PathForFilter(ChooseSaveFile(this, QStringLiteral("Save plot to file"),
                                                      QStringLiteral("Untitled"), filters));
    if (path.isEmpty())
        return;
    try {
        SaveTo(path);
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromUtf8(e.what()));
    }
}

void TFormLargeChart::SaveTo(const QString& path) {
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        SavePointsCsv(path.toStdString(), chart_->Model().Points(0));
    else
        SaveChartPicture(*chart_, path);
}

} // namespace ln

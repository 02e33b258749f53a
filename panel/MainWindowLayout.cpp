// The front panel's widgets and their arrangement. Every widget carries the
// component name by which translations and the other parts of the program find it.
#include "language/NamedWidget.h"
#include "panel/MainWindow.h"
#include "panel/RecordingControl.h"
#include "panel/WindowSet.h"
#include "ui/MessageService.h"

#include "panel/widgets/IndicatorLamp.h"
#include "panel/widgets/ProportionalRow.h"
#include "panel/widgets/SegmentDisplay.h"
#include "panel/widgets/SupplyKnob.h"
#include "panel/widgets/ToggleSwitch.h"
#include "sequences/qt/FixedSelect.h"
#include "sequences/qt/GoNgPage.h"
#include "sequences/qt/ProgramPage.h"
#include "sequences/qt/SequencePages.h"
#include "sequences/qt/SweepGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "plots/ChartPlot.h"
#include "plots/MainWindowCharts.h"

namespace ln {

namespace {

QLabel* Label(const char* name, const QString& text, QWidget* parent) {
    auto* label = Named(new QLabel(text, parent), name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

constexpr int kStatusPanelWidths[kStatusPanelCount] = {200, 160, 200, 250};
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 544;
constexpr const char* kKnobHint =
    "You can use the Mouse wheel ,Arrow or Page Up/Down key to change the setup value.";

struct SetPointWidgets {
    SupplyKnob* knob;
    QLabel* readout;
    QLCDNumber* setup;
    QLCDNumber* present;
};

// One knob with its read-out and the set-point and measured displays.
QGroupBox* BuildSetPointGroup(QWidget* parent, const char* unit, const char* knobName,
                              const char* setupName, const char* presentName,
                              const char* setupLabelName, const char* presentLabelName,
                              const char* hintName, SetPointWidgets& out) {
    auto* group = new QGroupBox(parent);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(3);

    out.knob = Named(new SupplyKnob(group), knobName);
    out.knob->setMinimumSize(86, 86);
    out.knob->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Smaller scale figures leave more of the cell to the dial itself.
    QFont scaleFont = out.knob->font();
    scaleFont.setPointSizeF(scaleFont.pointSizeF() * 0.8);
    out.knob->setFont(scaleFont);
    out.readout = new QLabel(QStringLiteral("0.00 ") + unit, group);
    out.readout->setAlignment(Qt::AlignCenter);
    grid->addWidget(out.knob, 0, 0, 4, 1);
    grid->addWidget(out.readout, 4, 0);

    out.setup = Named(new QLCDNumber(group), setupName);
    out.present = Named(new QLCDNumber(group), presentName);
    ConfigureSegmentDisplay(out.setup);
    ConfigureSegmentDisplay(out.present);
    grid->addWidget(Label(setupLabelName, "Setup Value", group), 0, 1, 1, 2);
    grid->addWidget(out.setup, 1, 1);
    grid->addWidget(new QLabel(unit, group), 1, 2);
    grid->addWidget(Label(presentLabelName, "Present Value", group), 2, 1, 1, 2);
    grid->addWidget(out.present, 3, 1);
    grid->addWidget(new QLabel(unit, group), 3, 2);

    auto* hint = Label(hintName, kKnobHint, group);
    hint->setWordWrap(true);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    hint->setFont(small);
    grid->addWidget(hint, 5, 0, 1, 3);

    // The knob takes the larger share of the group and all the height above its
    // read-out, so it stays as large as its cell allows at any window size.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    for (int row = 0; row < 4; ++row)
        grid->setRowStretch(row, 1);
    return group;
}

} // namespace

void TFormMain::BuildLayout() {
    auto* central = new QWidget(this);
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(4, 4, 4, 4);

    auto* upper = new QHBoxLayout;
    upper->addWidget(BuildVoltageGroup(), 3);
    upper->addWidget(BuildCurrentGroup(), 3);
    upper->addWidget(BuildControlGroup(), 3);
    upper->addWidget(BuildToolGroup(), 1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(BuildCharts(), 3);
    lower->addWidget(BuildSequencePages(), 2);

    // The lower half a little larger, for more rows of the step grids in view.
    rows->addLayout(upper, 4);
    rows->addLayout(lower, 5);
    setCentralWidget(central);
    BuildStatusBar();
    recording_ = new RecordingControl(this, model_, charts_->pmMainVoltage(),
                                      charts_->pmMainCurrent(), tbRecord, statusBar());

    TimerReadData = Named(new QTimer(this), "TimerReadData");
    TimerReadData->setTimerType(Qt::CoarseTimer);
    resize(kDesignWidth, kDesignHeight + statusBar()->sizeHint().height());
}

QWidget* TFormMain::BuildVoltageGroup() {
    SetPointWidgets w{};
    QGroupBox* group = BuildSetPointGroup(this, "V", "iKnobVoltage", "iSevenSegmentAnalogPresetV",
                                          "iSevenSegmentAnalogVoltage", "TeThemeLabelVoltageSetup",
                                          "TeThemeLabelVoltagePreset", "TeThemeLabel13", w);
    iKnobVoltage = w.knob;
    knobVoltageReadout_ = w.readout;
    iSevenSegmentAnalogPresetV = w.setup;
    iSevenSegmentAnalogVoltage = w.present;
    return group;
}

QWidget* TFormMain::BuildCurrentGroup() {
    SetPointWidgets w{};
    QGroupBox* group = BuildSetPointGroup(this, "A", "iKnobCurrent", "iSevenSegmentAnalogPresetA",
                                          "iSevenSegmentAnalogCurrent", "TeThemeLabelCurrentSetup",
                                          "TeThemeLabelCurrentPreset", "TeThemeLabel14", w);
    iKnobCurrent = w.knob;
    knobCurrentReadout_ = w.readout;
    iSevenSegmentAnalogPresetA = w.setup;
    iSevenSegmentAnalogCurrent = w.present;
    return group;
}

QWidget* TFormMain::BuildControlGroup() {
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);

    struct SwitchSpec {
        ToggleSwitch** field;
        const char* name;
        const char* onName;
        const char* onText;
        const char* offName;
        const char* offText;
    };
    const SwitchSpec switches[] = {
        {&iSwitchToggleCtrl, "iSwitchToggleCtrl", "TeThemeLabelPCCtrl", "PC Control",
         "TeThemeLabelSelfCtrl", "Panel Control"},
        {&iSwitchToggleRun, "iSwitchToggleRun", "TeThemeLabelOutputOn", "Output On",
         "TeThemeLabelOutputOff", "Output Off"},
        {&iSwitchToggleLocal, "iSwitchToggleLocal", "TeThemeLabelLoaclOn", "Local Enable",
         "TeThemeLabelLocalOff", "Local Disable"},
    };
    int column = 0;
    for (const SwitchSpec& s : switches) {
        auto* sw = Named(new ToggleSwitch(group), s.name);
        sw->setLabels(s.onText, s.offText);
        Named(sw->onLabel(), s.onName);
        Named(sw->offLabel(), s.offName);
        *s.field = sw;
        grid->addWidget(sw, 0, column++);
    }

    struct LampSpec {
        LampId id;
        const char* name;
        const char* caption;
    };
    const LampSpec lamps[] = {
        {LampId::CV, "iLedRectangleCV", "CV"},          {LampId::CC, "iLedRectangleCC", "CC"},
        {LampId::Unreg, "iLedRectangleUnreg", "Unreg"}, {LampId::OT, "iLedRectangleOT", "OT"},
        {LampId::RX, "iLedRectangleRX", "RX"},          {LampId::TX, "iLedRectangleTX", "TX"},
    };
    auto* lampRow = new QGridLayout;
    int index = 0;
    for (const LampSpec& l : lamps) {
        auto* lamp = Named(new IndicatorLamp(l.caption, group), l.name);
        if (l.id == LampId::OT)
            lamp->setOnColor(QColor(240, 60, 40));
        else if (l.id == LampId::RX || l.id == LampId::TX)
            lamp->setOnColor(QColor(250, 200, 40));
        lamps_[static_cast<std::size_t>(l.id)] = lamp;
        lampRow->addWidget(lamp, index / 3, index % 3);
        ++index;
    }
    grid->addLayout(lampRow, 1, 0, 1, 3);

    auto* note = Label("StaticTextPCCtrl", "All control options must be on PC control mode", group);
    note->setWordWrap(true);
    // Two lines, reserved up front: a wrapped label that claims its height only
    // once laid out would take it from the switches above it, below their minimum.
    QSizePolicy fixedLines = note->sizePolicy();
    fixedLines.setHeightForWidth(false);
    note->setSizePolicy(fixedLines);
    note->setMinimumHeight(2 * note->fontMetrics().lineSpacing() + 2);
    note->setStyleSheet(QStringLiteral("color: rgb(180,0,0);"));
    grid->addWidget(note, 2, 0, 1, 3);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(1, 1);
    return group;
}

QWidget* TFormMain::BuildToolGroup() {
    auto* group = new QGroupBox(this);
    auto* column = new QVBoxLayout(group);
    tbConfig = Named(new QPushButton("Config", group), "tbConfig");
    tbHelp = Named(new QPushButton("Help", group), "tbHelp");
    tbSave = Named(new QPushButton("Save", group), "tbSave");
    tbOpen = Named(new QPushButton("Open", group), "tbOpen");
    tbRecord = Named(new QPushButton("Record readings...", group), "tbRecord");
    for (QPushButton* b : {tbConfig, tbHelp, tbSave, tbOpen, tbRecord}) {
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        column->addWidget(b);
    }
    // The recorder's button takes a share of the group's height but asks for
    // none: the panel keeps the smallest size it had with four buttons.
    tbRecord->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // The menu opens on the press of any mouse button (see eventFilter).
    tbHelp->installEventFilter(this);
    PopupMenuHelp = Named(new QMenu(this), "PopupMenuHelp");
    MenuHelpConnext = PopupMenuHelp->addAction(QStringLiteral("Context"));
    MenuHelpConnext->setObjectName(QStringLiteral("MenuHelpConnext"));
    MenuHelpAbout = PopupMenuHelp->addAction(QStringLiteral("About..."));
    MenuHelpAbout->setObjectName(QStringLiteral("MenuHelpAbout"));
    return group;
}

QWidget* TFormMain::BuildCharts() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    charts_ = new MainWindowCharts(this, box);
    model_.AddListener(charts_);
    column->addWidget(charts_->iPlotVoltage(), 1);
    column->addWidget(charts_->iPlotCurrent(), 1);
    return box;
}

QWidget* TFormMain::BuildSequencePages() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    sequencePages_ = Named(new QTabWidget(box), "TePageControl");

    auto* quickSet = Named(new QWidget, "TeCustomTabSheetQuickSet");
    auto* quickRows = new QHBoxLayout(quickSet);
    auto* hotKeys = Named(new QGroupBox("HotKey", quickSet), "TeThemeGroupBoxFastKey");
    auto* hotKeyGrid = new QGridLayout(hotKeys);
    // Odd numbers on the left, even on the right; at most one shown pressed.
    hotKeyGroup_ = new QButtonGroup(hotKeys);
    hotKeyGroup_->setExclusive(true);
    for (int i = 0; i < kHotKeyCount; ++i) {
        const QString name = QStringLiteral("tbFastKey%1").arg(i + 1);
        auto* button = new QPushButton("HotKey", hotKeys);
        button->setObjectName(name);
        button->setCheckable(true);
        button->installEventFilter(this);
        hotKeyGroup_->addButton(button, i);
        hotKeyGrid->addWidget(button, i / 2, i % 2);
        tbFastKey[static_cast<std::size_t>(i)] = button;
    }
    PopupMenuFastKey = Named(new QMenu(this), "PopupMenuFastKey");
    MenuItemFastKey = PopupMenuFastKey->addAction(QStringLiteral("Modify Voltage/Current"));
    MenuItemFastKey->setObjectName(QStringLiteral("MenuItemFastKey"));
    sequences_ = new SequencePages(
        *this, this,
        [this] { return dialogs_ != nullptr ? dialogs_->Dialog<TFormFixedSelect>() : nullptr; },
        parameters_.Settings, parameters_.ProgramSteps, parameters_.GoNgSteps);
    // The Plot buttons preview what Run would do; the program preview reads the
    // grids' texts first, so a cell that is not a number stops it with its message.
    connect(sequences_->SweepBox()->PlotButton(), &QPushButton::clicked, this, [this] {
        Charts().sbChartOptionClick(sequences_->Settings);
        // The preview may have corrected a setting (a step of 0 becomes 1).
        sequences_->SweepBox()->ShowSettings();
    });
    connect(sequences_->ProgramTab()->PlotButton(), &QPushButton::clicked, this, [this] {
        try {
            sequences_->SyncGrids();
        } catch (const std::exception& e) {
            ShowMessageBox(this, QString::fromStdString(e.what()));
            return;
        }
        Charts().sbChartProgramClick(sequences_->ProgramSteps);
    });
    quickRows->addWidget(hotKeys, 1);
    quickRows->addWidget(sequences_->SweepBox(), 1);

    sequencePages_->addTab(quickSet, "QuickSet");
    sequencePages_->addTab(sequences_->ProgramTab(), "Program");
    sequencePages_->addTab(sequences_->GoNgTab(), "GO/NG");
    column->addWidget(sequencePages_, 1);
    // Outside the pages, so its Stop button stays usable while a run locks them.
    column->addWidget(sequences_->ProgramTab()->ProgressPanel());
    return box;
}

void TFormMain::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("TeThemeStatusBar");
    bar->setSizeGripEnabled(false);
    // The panels share the bar's whole width in their design proportions, from
    // the window's smallest size up, and a new text never moves them.
    auto* row = new ProportionalRow(bar);
    // Small enough that the model text fits its panel at the design size.
    QFont statusFont = bar->font();
    statusFont.setPointSizeF(statusFont.pointSizeF() * 0.85);
    for (int i = 0; i < kStatusPanelCount; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setFont(statusFont);
        // Opaque: a new text repaints the panel and leaves the bar behind it alone.
        panel->setAutoFillBackground(true);
        row->addWidget(panel, kStatusPanelWidths[i]);
        statusPanels_[static_cast<std::size_t>(i)] = panel;
    }
    row->setFixedHeight(statusPanels_[0]->sizeHint().height());
    bar->addWidget(row, 1);
}

} // namespace ln

#include "panel/MainWindow.h"

#include "about/About.h"
#include "about/HelpWindow.h"
#include "common/StringRecord.h"
#include "core/LinkRules.h"
#include "language/ApplyLanguage.h"
#include "language/CodePage.h"
#include "language/LanguageId.h"
#include "language/LoadSource.h"
#include "language/MessageTexts.h"
#include "language/WindowPlans.h"
#include "panel/DataFile.h"
#include "panel/DlgConfigSys.h"
#include "panel/DlgFastKey.h"
#include "panel/PortFindingsText.h"
#include "panel/StartupTrace.h"
#include "panel/WindowSet.h"
#include "panel/widgets/IndicatorLamp.h"
#include "panel/widgets/SegmentDisplay.h"
#include "panel/widgets/SupplyKnob.h"
#include "panel/widgets/ToggleSwitch.h"
#include "sequences/qt/SequencePages.h"
#include "ui/MessageService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace ln {

namespace {

constexpr int kPollIntervalMs = static_cast<int>(core::kPollInterval.count());

// A creation step that failed: the step number and the user's message.
struct CreationStopped {
    CreationStep step;
    std::string message;
};

// The poll timer as the configuration sequence sees it.
class PollTimerSwitch : public IPollTimer {
public:
    PollTimerSwitch(QTimer& timer, int intervalMs) : timer_(timer), intervalMs_(intervalMs) {}
    void SetPolling(bool on) override {
        if (on)
            timer_.start(intervalMs_);
        else
            timer_.stop();
    }

private:
    QTimer& timer_;
    int intervalMs_;
};

template <typename Step> void RunStep(CreationStep number, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        throw CreationStopped{number, e.what()};
    }
}

} // namespace

TFormMain::TFormMain(HostLinkFactory linkFactory, QWidget* parent)
    : QMainWindow(parent), model_(*this, clock_), linkFactory_(std::move(linkFactory)) {
    setObjectName("FormMain");
    setWindowTitle("LN4300");
    BuildLayout();
    BindWidgets();
    model_.AddListener(&hotKeyLimits_);
    model_.AddListener(this);
    FormCreate();
    PanelChanged();
}

TFormMain::~TFormMain() {
    FormDestroy();
}

void TFormMain::FormCreate() {
    try {
        // Translations live in the working folder with the other shipped files.
        RunStep(CreationStep::ReadLanguageTable, [&] {
            languageTable_ = std::make_unique<TLoadSource>(std::string(), SystemLanguageId());
            languageTable_->ReadSource();
        });
        RunStep(CreationStep::ApplyLanguage, [&] {
            unfoundTexts_ = ApplyLanguage(this, languageTable_.get(), MainWindowLanguagePlan());
        });
        // Until a parameter file says otherwise the hot keys keep these captions.
        for (int k = 0; k < kHotKeyCount; ++k)
            parameters_.HotKeyCaptions[k] = tbFastKey[k]->text().toStdString();
        codePage_ = AnsiCodePage(SystemLanguageId());
        RunStep(CreationStep::MessageTexts, [&] {
            InitMessageTexts(model_.Messages, languageTable_.get());
            sequences_->SetTitles(model_.Messages);
        });
        // The per-user working folder holds every file that ships beside the program.
        exeFolder_ = QDir::currentPath().toStdString() + "/";
        // Step 5: the sequence state and step lists were made with their pages.
        RunStep(CreationStep::WindowIcon, [&] {
            OpenForReading("Icon.ico");
            const QIcon icon(QStringLiteral("Icon.ico"));
            setWindowIcon(icon);
            QApplication::setWindowIcon(icon);
        });
        RunStep(CreationStep::PowerTypes,
                [&] { model_.SetPowerTypes(LoadPowerTypes("PowerType.dat")); });
        model_.ModelName.clear();
        // Step 9: Qt layouts keep the controls in proportion; nothing to record.
        RunStep(CreationStep::LoadSettings, [&] { LoadSettings(); });
        RunStep(CreationStep::CreateLink, [&] { CreateLink(); });
        RunStep(CreationStep::ApplyLinkSettings, [&] { model_.ApplyLinkSettings(config_); });
        model_.IdentifyAtNextTick();
        PrepareGridsAndDialogs();
        ShowStoredSettings();
        TimerReadData->start(kPollIntervalMs);
        TraceStartup("poll-timer-started");
    } catch (const CreationStopped& stopped) {
        // The window still opens, without link and polling, so the user can at
        // least read the message and close the program normally.
        stoppedAt_ = stopped.step;
        ShowMessageBox(this, QString::fromStdString(stopped.message));
    }
}

void TFormMain::LoadSettings() {
    config_ = LoadConfig("Config.dat");
    model_.SetKnobSteps(KnobId::Voltage, config_.VoltageSteps);
    model_.SetKnobSteps(KnobId::Current, config_.CurrentSteps);
    if (config_.ReloadLastParam != 0)
        parameters_ = LoadParameterFile("AllParam.Par", codePage_);
}

void TFormMain::CreateLink() {
    link_ = linkFactory_(
        [this](const std::string& text, std::int32_t kind) { ShowLinkMessage(text, kind); });
    if (!link_)
        throw SupplyLinkError("The supply link could not be created.");
    link_->OnReceiveData = [this] { LinkReceiveData(); };
    model_.SetLink(link_.get());
}

void TFormMain::PrepareGridsAndDialogs() {
    // The step grids and the parameter-file dialogs are laid out by their own pages.
}

void TFormMain::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFormMain::FormClose() {
    if (closed_)
        return;
    closed_ = true;
    CloseHelp();
    // Written whatever the reload choice says, so the last parameters are on
    // disk. Not when creation stopped before they were read: that would put an
    // empty set over the user's file.
    if (stoppedAt_ == CreationStep::Completed || stoppedAt_ > CreationStep::LoadSettings)
        SaveParameters("AllParam.Par");
    languageTable_.reset();
}

void TFormMain::FormDestroy() {
    if (TimerReadData != nullptr)
        TimerReadData->stop();
    if (link_) {
        try {
            link_->SetCommStop();
        } catch (const SupplyLinkError&) {
            // The port is going away with the control either way.
        }
        model_.SetLink(nullptr);
        link_->OnReceiveData = nullptr;
        link_.reset();
    }
}

void TFormMain::TimerReadDataTimer() {
    if (!firstTickSeen_) {
        firstTickSeen_ = true;
        TraceStartup("first-tick");
    }
    model_.TimerReadDataTimer();
}

void TFormMain::LinkReceiveData() {
    model_.LinkReceiveData();
}

void TFormMain::SetFrontPanelEnabled(bool enabled) {
    iKnobVoltage->setEnabled(enabled);
    iKnobCurrent->setEnabled(enabled);
    iSwitchToggleCtrl->setEnabled(enabled);
    iSwitchToggleRun->setEnabled(enabled);
    iSwitchToggleLocal->setEnabled(enabled);
    sequencePages_->setEnabled(enabled);
    tbConfig->setEnabled(enabled);
    tbOpen->setEnabled(enabled);
}

void TFormMain::ShowSequenceButtons(bool visible) {
    for (QWidget* button : sequences_->RunAndStepButtons())
        button->setVisible(visible);
}

void TFormMain::BatchCompleted() {
    sequences_->BatchCompleted();
}

void TFormMain::ModelRecognised(const TPowerType& type) {
    sequences_->DisplayDecimalsChanged(type.Decimals);
}

void TFormMain::ShowMessage(const std::string& text) {
    ShowMessageBox(this, QString::fromStdString(text));
}

void TFormMain::ShowLinkMessage(const std::string& text, std::int32_t kind) {
    // "No device was found!" alone leaves the user guessing: the box's details
    // say which ports were tried and why each gave nothing.
    std::string details;
    if (IsNoSupplyFound(kind) && link_) {
        try {
            details = PortFindingsText(link_->GetPortFindings());
        } catch (const SupplyLinkError&) {
            // The message itself still stands.
        }
    }
    ShowMessageBox(this, QString::fromStdString(text), QString::fromStdString(details));
}

// The model is the truth; the widgets show it. Signals are blocked so that a
// position the model sets does not come back as a user change.
void TFormMain::PanelChanged() {
    const std::pair<SupplyKnob*, KnobId> knobs[] = {{iKnobVoltage, KnobId::Voltage},
                                                    {iKnobCurrent, KnobId::Current}};
    for (const auto& [widget, id] : knobs) {
        const KnobState& state = model_.Knob(id);
        const QSignalBlocker block(widget);
        widget->setMaximum(state.Maximum);
        widget->setPosition(state.Position);
        widget->setSteps(state.Steps.Arrow, state.Steps.Page, state.Steps.Wheel);
    }
    knobVoltageReadout_->setText(QString::number(model_.Knob(KnobId::Voltage).Position, 'f', 2) +
                                 " V");
    knobCurrentReadout_->setText(QString::number(model_.Knob(KnobId::Current).Position, 'f', 2) +
                                 " A");

    const PanelDisplays& d = model_.Displays();
    ShowOnSegmentDisplay(iSevenSegmentAnalogPresetV, d.PresetV);
    ShowOnSegmentDisplay(iSevenSegmentAnalogVoltage, d.Voltage);
    ShowOnSegmentDisplay(iSevenSegmentAnalogPresetA, d.PresetA);
    ShowOnSegmentDisplay(iSevenSegmentAnalogCurrent, d.Current);

    iSwitchToggleCtrl->setOn(model_.SwitchOn(SwitchId::Ctrl));
    iSwitchToggleRun->setOn(model_.SwitchOn(SwitchId::Run));
    iSwitchToggleLocal->setOn(model_.SwitchOn(SwitchId::Local));
    for (int i = 0; i < kLampCount; ++i)
        lamps_[i]->setOn(model_.LampOn(static_cast<LampId>(i)));

    for (int i = 0; i < kStatusPanelCount; ++i) {
        const QString text = QString::fromStdString(model_.StatusText(StatusPanelId(i)));
        if (statusPanels_[i]->text() != text)
            statusPanels_[i]->setText(text);
    }
}

void TFormMain::BindWidgets() {
    connect(TimerReadData, &QTimer::timeout, this, &TFormMain::TimerReadDataTimer);

    connect(iKnobVoltage, &SupplyKnob::positionChanged, this,
            [this](double position) { model_.KnobPositionChange(KnobId::Voltage, position); });
    connect(iKnobVoltage, &SupplyKnob::positionChangeFinished, this,
            [this] { model_.KnobPositionChangeFinished(KnobId::Voltage); });
    connect(iKnobCurrent, &SupplyKnob::positionChanged, this,
            [this](double position) { model_.KnobPositionChange(KnobId::Current, position); });
    connect(iKnobCurrent, &SupplyKnob::positionChangeFinished, this,
            [this] { model_.KnobPositionChangeFinished(KnobId::Current); });

    connect(iSwitchToggleCtrl, &ToggleSwitch::released, this,
            [this] { model_.iSwitchToggleCtrlMouseUp(iSwitchToggleCtrl->isOn()); });
    connect(iSwitchToggleRun, &ToggleSwitch::released, this,
            [this] { model_.iSwitchToggleRunMouseUp(iSwitchToggleRun->isOn()); });
    connect(iSwitchToggleLocal, &ToggleSwitch::released, this,
            [this] { model_.iSwitchToggleLocalMouseUp(iSwitchToggleLocal->isOn()); });

    // From the keyboard the menu opens under the button.
    connect(tbHelp, &QPushButton::clicked, this,
            [this] { tbHelpMouseDown(tbHelp->mapToGlobal(QPoint(0, tbHelp->height()))); });
    connect(MenuHelpConnext, &QAction::triggered, this, [this] { MenuHelpConnextClick(); });

    connect(tbConfig, &QPushButton::clicked, this, [this] { tbConfigClick(); });
    connect(tbSave, &QPushButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbOpen, &QPushButton::clicked, this, [this] { tbOpenClick(); });
    connect(MenuItemFastKey, &QAction::triggered, this, [this] { MenuItemFastKeyClick(); });
    // The mouse goes through eventFilter; this is the keyboard's click.
    for (int tag = 0; tag < kHotKeyCount; ++tag) {
        connect(tbFastKey[tag], &QPushButton::clicked, this, [this, tag] {
            hotKeys_.Click(tag);
            tbFastKey1MouseUp(tag, Qt::LeftButton, QPoint());
            hotKeys_.Press(tag);
            tbFastKey[tag]->setChecked(true);
        });
    }
    connect(MenuHelpAbout, &QAction::triggered, this, [this] { MenuHelpAboutClick(); });
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tbHelp && event->type() == QEvent::MouseButtonPress) {
        tbHelpMouseDown(static_cast<QMouseEvent*>(event)->globalPos());
        return true; // the menu replaces the button's own press
    }
    const auto hotKey = std::find(tbFastKey.begin(), tbFastKey.end(), watched);
    if (hotKey != tbFastKey.end() && event->type() == QEvent::MouseButtonRelease) {
        // The click runs first, then the release handler, and only then does a
        // left-clicked button become the pressed one of the group.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QPushButton* button = *hotKey;
        const int tag = static_cast<int>(hotKey - tbFastKey.begin());
        const bool leftClick = mouse->button() == Qt::LeftButton && button->isDown() &&
                               button->rect().contains(mouse->pos());
        button->setDown(false);
        if (leftClick)
            hotKeys_.Click(tag);
        tbFastKey1MouseUp(tag, mouse->button(), mouse->globalPos());
        if (leftClick) {
            hotKeys_.Press(tag);
            button->setChecked(true);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::tbHelpMouseDown(const QPoint& globalPos) {
    PopupMenuHelp->popup(globalPos);
}

void TFormMain::MenuHelpConnextClick() {
    try {
        ShowHelp(this, HelpFilePath(QString::fromStdString(exeFolder_)), QString(),
                 LanguageTable());
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromUtf8(e.what()));
    }
}

void TFormMain::MenuHelpAboutClick() {
    if (auto* about = dialogs_ != nullptr ? dialogs_->Dialog<TFormAbout>() : nullptr)
        about->exec();
}

void TFormMain::tbConfigClick() {
    auto* dialog = dialogs_ != nullptr ? dialogs_->Dialog<TFormConfigSys>() : nullptr;
    if (dialog == nullptr)
        return;
    PollTimerSwitch timer(*TimerReadData, kPollIntervalMs);
    RunConfigDialog(model_, config_, *dialog, timer, "Config.dat");
}

bool TFormMain::SaveParameters(const std::string& name) {
    try {
        // Typed values reach the records first; a cell that is not a number
        // stops the save before any file is touched.
        sequences_->SyncGrids();
        SaveParameterFile(name, parameters_, codePage_);
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromStdString(e.what()));
        return false;
    }
}

bool TFormMain::OpenParameters(const std::string& name) {
    try {
        parameters_ = LoadParameterFile(name, codePage_);
    } catch (const std::exception& e) {
        ShowMessageBox(this, QString::fromStdString(e.what()));
        return false;
    }
    ShowStoredSettings();
    return true;
}

void TFormMain::ShowStoredSettings() {
    for (int k = 0; k < kHotKeyCount; ++k)
        tbFastKey[k]->setText(QString::fromStdString(parameters_.HotKeyCaptions[k]));
    // Sweep boxes, run-times choice and both grids; no GO/NG step awaits judgement.
    sequences_->ShowStoredSettings();
}

void TFormMain::tbSaveClick() {
    const QString name = QFileDialog::getSaveFileName(
        this, tbSave->text(), QString::fromStdString(exeFolder_),
        QStringLiteral("Param files (*.Par)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty())
        SaveParameters(name.toStdString());
}

void TFormMain::tbOpenClick() {
    const QString name =
        QFileDialog::getOpenFileName(this, tbOpen->text(), QString::fromStdString(exeFolder_),
                                     QStringLiteral("Param files (*.Par)"));
    if (!name.isEmpty())
        OpenParameters(name.toStdString());
}

void TFormMain::tbFastKey1MouseUp(int tag, Qt::MouseButton button, const QPoint& globalPos) {
    if (hotKeys_.MouseUp(tag, button == Qt::RightButton))
        PopupMenuFastKey->popup(globalPos);
}

void TFormMain::MenuItemFastKeyClick() {
    auto* editor = dialogs_ != nullptr ? dialogs_->Dialog<TFormFastKey>() : nullptr;
    if (editor == nullptr)
        return;
    hotKeys_.MenuItemFastKeyClick(*editor, hotKeyFields_);
    // Only this button's caption can have changed; rebuilding more would throw
    // away what the user typed into the grids and the last run's marks.
    const int tag = hotKeys_.LastHotKeyButton();
    if (tag < 0 || tag >= kHotKeyCount)
        return;
    tbFastKey[static_cast<std::size_t>(tag)]->setText(
        QString::fromStdString(parameters_.HotKeyCaptions[static_cast<std::size_t>(tag)]));
}

} // namespace ln

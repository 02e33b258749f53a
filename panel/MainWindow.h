// TFormMain: the front panel window. It builds the widgets, runs the creation
// sequence, and binds the widgets to the PanelModel that holds the logic: user
// actions go to the model, the model's state comes back onto the widgets.
#pragma once

#include "panel/ConfigFile.h"
#include "panel/HostLink.h"
#include "panel/HotKeyLimits.h"
#include "panel/PanelModel.h"
#include "sequences/HotKeys.h"
#include "sequences/ParameterFile.h"
#include "sequences/SequenceHost.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QLCDNumber;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ln {

class IDialogSource;
class IndicatorLamp;
class SupplyKnob;
class ToggleSwitch;
class TLoadSource;
class MainWindowCharts;
class RecordingControl;
class SequencePages;

// The steps of the main window's creation, numbered as the user's message
// and the start-up trace number them; a failure stops creation at its step.
enum class CreationStep : int {
    Completed = 0, // creation ran to the end
    ReadLanguageTable = 1,
    ApplyLanguage = 2,
    MessageTexts = 3,
    // 4: the window's own widgets; 5: the sequence pages (made with the window)
    WindowIcon = 6,
    PowerTypes = 7,
    // 8: the model name is cleared; 9: Qt layouts keep the proportions
    LoadSettings = 10,
    CreateLink = 11,
    ApplyLinkSettings = 12,
};

class TFormMain : public QMainWindow,
                  private IPanelView,
                  private IPanelListener,
                  private ISequenceHost {
    Q_OBJECT
public:
    // Runs FormCreate. linkFactory makes the supply link (tests pass a fake).
    explicit TFormMain(HostLinkFactory linkFactory = CreateHostLink, QWidget* parent = nullptr);
    ~TFormMain() override;

    PanelModel& Model() { return model_; }
    // The creation step that failed, or 0 when creation ran to the end.
    int CreationStoppedAt() const { return static_cast<int>(stoppedAt_); }
    CreationStep CreationStoppedStep() const { return stoppedAt_; }
    const TConfigRecord& Config() const { return config_; }
    const std::string& ExeFolder() const { return exeFolder_; }
    // The language text table, for the other windows' creation (null once closed).
    const TLoadSource* LanguageTable() const { return languageTable_.get(); }
    // The names of the window's language plan that it has no widget or slot for.
    const QStringList& UnfoundTexts() const { return unfoundTexts_; }

    // Where the dialogs are (the window set); null: no dialogs, buttons that
    // need one do nothing.
    void UseDialogs(const IDialogSource* dialogs) { dialogs_ = dialogs; }

    // The parameter set: settings block, step lists and hot-key captions.
    TParameterSet& Parameters() { return parameters_; }
    HotKeyPad& HotKeys() { return hotKeys_; }
    // The code page of captions in parameter files.
    int FileCodePage() const { return codePage_; }
    // Save and Open once a name is chosen; problems are shown to the user.
    // Opening a bad file leaves everything in memory as it was.
    bool SaveParameters(const std::string& name);
    bool OpenParameters(const std::string& name);
    // The stored settings onto the controls (after creation and Open).
    void ShowStoredSettings();

    // Enables or disables the panel's inputs while a sequence runs.
    void SetFrontPanelEnabled(bool enabled) override;
    // The sweep, program list and GO/NG test with their pages.
    SequencePages& Sequences() const { return *sequences_; }
    // Shows or hides the Run and Step buttons of the three sequence pages.
    void ShowSequenceButtons(bool visible) override;

    // Widgets, for the program's own tests.
    SupplyKnob* KnobVoltage() const { return iKnobVoltage; }
    SupplyKnob* KnobCurrent() const { return iKnobCurrent; }
    ToggleSwitch* SwitchCtrl() const { return iSwitchToggleCtrl; }
    ToggleSwitch* SwitchRun() const { return iSwitchToggleRun; }
    ToggleSwitch* SwitchLocal() const { return iSwitchToggleLocal; }
    QLabel* StatusPanel(StatusPanelId id) const { return statusPanels_[std::size_t(id)]; }
    QTimer* PollTimer() const { return TimerReadData; }
    QPushButton* HelpButton() const { return tbHelp; }
    QMenu* HelpMenu() const { return PopupMenuHelp; }
    QPushButton* ConfigButton() const { return tbConfig; }
    QPushButton* HotKeyButton(int tag) const { return tbFastKey.at(tag); }
    QMenu* HotKeyMenu() const { return PopupMenuFastKey; }
    MainWindowCharts& Charts() const { return *charts_; }
    RecordingControl& Recording() const { return *recording_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Creation, close and destruction, as the user sees them.
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void PrepareGridsAndDialogs();
    void LoadSettings();
    void CreateLink();

    // Widget construction (MainWindowLayout.cpp).
    void BuildLayout();
    QWidget* BuildVoltageGroup();
    QWidget* BuildCurrentGroup();
    QWidget* BuildControlGroup();
    QWidget* BuildToolGroup();
    QWidget* BuildCharts();
    QWidget* BuildSequencePages();
    void BuildStatusBar();
    void BindWidgets();

    // IPanelView
    void PanelChanged() override;
    void ShowMessage(const std::string& text) override;
    // One of the link's own messages, with its kind (SUPPLYLINK_ERROR_*).
    void ShowLinkMessage(const std::string& text, std::int32_t kind);

    // IPanelListener: the sequence pages follow batches and the model.
    void BatchCompleted() override;
    void ModelRecognised(const TPowerType& type) override;

    // ISequenceHost
    double VoltageLimit() const override { return model_.VoltageLimit; }
    double CurrentLimit() const override { return model_.CurrentLimit; }
    int DisplayDecimals() const override { return model_.DisplayDecimals(); }
    double MeasuredCurrent() const override { return model_.Displays().Current; }
    bool PcControlGuard() override { return model_.PcControlGuard(); }
    void SendBatch(std::int32_t steps,
                   const std::function<void(ISupplyLinkHost&)>& prepare) override {
        model_.SendBatch(steps, prepare);
    }

    void TimerReadDataTimer();
    void LinkReceiveData();

    void tbConfigClick();
    void tbSaveClick();
    void tbOpenClick();
    // The hot-key buttons: click, then release of any button, then pressed.
    void tbFastKey1MouseUp(int tag, Qt::MouseButton button, const QPoint& globalPos);
    void MenuItemFastKeyClick();

    // The Help button's menu: "Context" opens the manual, "About..." the About box.
    void tbHelpMouseDown(const QPoint& globalPos);
    void MenuHelpConnextClick();
    void MenuHelpAboutClick();

    SystemClock clock_;
    PanelModel model_;
    HostLinkFactory linkFactory_;
    std::unique_ptr<ISupplyLinkHost> link_;
    std::unique_ptr<TLoadSource> languageTable_;
    const IDialogSource* dialogs_ = nullptr;
    QStringList unfoundTexts_;
    TConfigRecord config_;
    TParameterSet parameters_;
    HotKeyPad hotKeys_{model_, parameters_};
    HotKeyEditorModel hotKeyFields_;
    HotKeyLimits hotKeyLimits_{hotKeyFields_};
    int codePage_ = 1252;
    std::string exeFolder_;
    CreationStep stoppedAt_ = CreationStep::Completed;
    bool closed_ = false;
    bool firstTickSeen_ = false;

    // Named as the language plans and the sequence parts know them.
    SupplyKnob* iKnobVoltage = nullptr;
    SupplyKnob* iKnobCurrent = nullptr;
    QLabel* knobVoltageReadout_ = nullptr;
    QLabel* knobCurrentReadout_ = nullptr;
    QLCDNumber* iSevenSegmentAnalogPresetV = nullptr;
    QLCDNumber* iSevenSegmentAnalogVoltage = nullptr;
    QLCDNumber* iSevenSegmentAnalogPresetA = nullptr;
    QLCDNumber* iSevenSegmentAnalogCurrent = nullptr;
    ToggleSwitch* iSwitchToggleCtrl = nullptr;
    ToggleSwitch* iSwitchToggleRun = nullptr;
    ToggleSwitch* iSwitchToggleLocal = nullptr;
    std::array<IndicatorLamp*, kLampCount> lamps_{};
    QPushButton* tbConfig = nullptr;
    QPushButton* tbHelp = nullptr;
    QPushButton* tbSave = nullptr;
    QPushButton* tbOpen = nullptr;
    QPushButton* tbRecord = nullptr; // "Record readings...": starts and stops the recorder
    RecordingControl* recording_ = nullptr;
    QMenu* PopupMenuHelp = nullptr;
    QAction* MenuHelpConnext = nullptr;
    QAction* MenuHelpAbout = nullptr;
    std::array<QPushButton*, kHotKeyCount> tbFastKey{};
    QButtonGroup* hotKeyGroup_ = nullptr;
    QMenu* PopupMenuFastKey = nullptr;
    QAction* MenuItemFastKey = nullptr;
    MainWindowCharts* charts_ = nullptr; // iPlotVoltage, iPlotCurrent and their menus
    QTabWidget* sequencePages_ = nullptr;
    SequencePages* sequences_ = nullptr;
    std::array<QLabel*, kStatusPanelCount> statusPanels_{};
    QTimer* TimerReadData = nullptr;
};

} // namespace ln

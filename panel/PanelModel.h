// The front panel's logic without any widget: the 200 ms polling loop and its
// command batches, the display of status, model and command-result replies, the
// link-lost rule, the status bar texts, and what the knobs and switches send.
// The main window owns one, forwards timer ticks, link events and user actions
// to it, and copies its state onto the widgets when told that it changed.
#pragma once

#include "language/MessageTexts.h"
#include "linkhost/SupplyLinkHost.h"
#include "panel/ClockText.h"
#include "panel/ConfigFile.h"
#include "panel/PowerTypes.h"
#include "sequences/CommandPanel.h"
#include "sequences/PanelListener.h"
#include "sequences/StepRunner.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ln {

enum class KnobId { Voltage = 0, Current = 1 };
enum class SwitchId { Ctrl = 0, Run = 1, Local = 2 };
enum class LampId { CV = 0, CC, Unreg, OT, RX, TX };
constexpr int kLampCount = 6;
// The status bar's panels, left to right.
enum class StatusPanelId {
    Model = 0,  // the recognised model or "Power Model error!"
    Result = 1, // the last command result
    Comm = 2,   // whether the supply answers
    Clock = 3,  // date and time
};
constexpr int kStatusPanelCount = 4;

// The knobs' ranges before the supply's model is known: the largest the family has.
constexpr double kVoltageKnobDesignMaximum = 35.3;
constexpr double kCurrentKnobDesignMaximum = 50.0;
// Once the model is known, its knobs reach a little beyond its ratings, so the
// user can ask for the model's maximum even where the supply rounds it up.
constexpr double kVoltageKnobHeadroom = 1.0;
constexpr double kCurrentKnobHeadroom = 0.1;

struct KnobState {
    double Position = 0;
    double Maximum = 0;
    KnobSteps Steps;
};

struct PanelDisplays {
    double PresetV = 0; // iSevenSegmentAnalogPresetV
    double Voltage = 0; // iSevenSegmentAnalogVoltage
    double PresetA = 0; // iSevenSegmentAnalogPresetA
    double Current = 0; // iSevenSegmentAnalogCurrent
};

// What the model asks of the window itself. Everything other parts of the
// program want to hear goes to IPanelListener instead.
class IPanelView {
public:
    virtual ~IPanelView() = default;
    // Knobs, displays, switches, lamps or status texts changed.
    virtual void PanelChanged() = 0;
    // A modal message; must not return before the user has seen it.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowSequenceButtons(bool visible) { (void)visible; }
};

class PanelModel : public ICommandPanel {
public:
    PanelModel(IPanelView& view, const IClock& clock,
               const IMonotonicClock& monotonic = SteadyMonotonicClock::Instance());

    // The link is optional: without one (start-up stopped early) the panel shows
    // but sends nothing.
    void SetLink(ISupplyLinkHost* link);
    ISupplyLinkHost* Link() const { return link_; }

    // Parts that follow the panel; a listener must outlive its registration.
    void AddListener(IPanelListener* listener);
    void RemoveListener(IPanelListener* listener);

    // --- link settings -----------------------------------------------------------------
    // Port, line speed and address, after which the link searches the ports
    // for the supply (the start-up's way of finding it).
    void ApplyLinkSettings(const TConfigRecord& config);
    // Search the ports again for the supply at this address. The panel does so
    // by itself, with the address of the last search, when the link is declared
    // lost while it has no port (an unplugged adapter, a supply switched off).
    void SearchForSupply(std::uint8_t address);
    // The line speed, for the link and for the time one exchange takes.
    void SetLineSpeed(std::int32_t baud);

    // A modal message through the window.
    void ShowMessage(const std::string& text) { view_.ShowMessage(text); }

    // --- main window state --------------------------------------------------------
    // Poll and batch state; read-only here, moved by the named operations.
    const StepRunner& Runner() const { return runner_; }
    double VoltageLimit = 0;
    double CurrentLimit = 0;
    std::string ModelName;
    std::vector<TPowerType> PowerTypes;
    TMessageTexts Messages;
    // Decimals of set-point values in the step grids: 2 until a model is known.
    std::uint8_t DisplayDecimals() const { return displayDecimals_; }

    // The first tick after this asks the supply for its model.
    void IdentifyAtNextTick() { runner_.IdentifyAtNextTick(); }
    // A new maximum voltage (configuration): knob maximum and listeners follow.
    void SetVoltageLimit(double limit);

    // Installs the model table; the voltage limit becomes the last entry's maximum.
    void SetPowerTypes(std::vector<TPowerType> table);

    // --- widgets' values ---------------------------------------------------------------
    const KnobState& Knob(KnobId id) const { return knobs_[Index(id)]; }
    bool SwitchOn(SwitchId id) const { return switches_[Index(id)]; }
    bool LampOn(LampId id) const { return lamps_[Index(id)]; }
    const PanelDisplays& Displays() const { return displays_; }
    const std::string& StatusText(StatusPanelId panel) const { return status_[Index(panel)]; }

    void SetKnobSteps(KnobId id, const KnobSteps& steps);
    // Program-made changes; a position that moves counts as a knob change.
    void SetKnobMaximum(KnobId id, double maximum);
    void SetKnobPosition(KnobId id, double position);
    void SetLamp(LampId id, bool on);
    void SetStatusText(StatusPanelId panel, const std::string& text);

    // --- command batches --------------------------------------------------------------
    // Starts a batch, then prepare(link) fills the steps. A link failure is shown
    // to the user (once per distinct failure) instead of escaping to the caller.
    void SendBatch(std::int32_t steps,
                   const std::function<void(ISupplyLinkHost&)>& prepare) override;

    // --- polling loop ----------------------------------------------------------------
    void TimerReadDataTimer();
    void LinkReceiveData();
    void ShowStatus();
    void ShowCommandResult();
    void ApplyModel();

    // --- user actions ----------------------------------------------------------------
    // The knob widget moved (user or program); position is the widget's value.
    void KnobPositionChange(KnobId id, double position);
    void KnobPositionChangeFinished(KnobId id);
    // A switch was released; on is its state after any flip.
    void iSwitchToggleCtrlMouseUp(bool on);
    void iSwitchToggleRunMouseUp(bool on);
    void iSwitchToggleLocalMouseUp(bool on);
    // True under PC control; otherwise tells the user and returns false.
    bool PcControlGuard() override;

private:
    template <typename E> static std::size_t Index(E e) { return static_cast<std::size_t>(e); }
    void MoveKnobMaximum(KnobId id, double maximum);
    void MoveKnobPosition(KnobId id, double position);
    void ApplyKnobChange(KnobId id);
    void ReportLinkError(const std::string& text);
    void ReportTickFailure(const std::string& text);
    void Changed() { view_.PanelChanged(); }
    template <typename Event> void Tell(Event event) {
        // A copy: a listener may register or leave while hearing the news.
        const std::vector<IPanelListener*> listeners = listeners_;
        for (IPanelListener* l : listeners)
            event(*l);
    }

    IPanelView& view_;
    const IClock& clock_;
    ISupplyLinkHost* link_ = nullptr;
    StepRunner runner_;
    std::vector<IPanelListener*> listeners_;
    std::uint8_t displayDecimals_ = 2;
    std::array<KnobState, 2> knobs_{};
    std::array<bool, 3> switches_{};
    std::array<bool, kLampCount> lamps_{};
    PanelDisplays displays_;
    std::array<std::string, kStatusPanelCount> status_;
    std::string lastLinkError_;
    bool tickFailureShown_ = false; // this outage's send failure is already in a box
    std::uint8_t searchAddress_ = 0;
};

} // namespace ln

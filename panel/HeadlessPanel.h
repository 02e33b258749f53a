// The front panel's logic and its three sequences without a window: the
// PanelModel with its 200 ms poll tick, the voltage sweep, the program list and
// the GO/NG test, their timers on a core::Loop. The logic is the program's own
// code and the timers keep the program's intervals, so a headless front end (a
// test run from the command line, a test against the simulator) drives the
// supply exactly as the window does. The window binds the same classes to Qt
// timers and widgets instead.
#pragma once

#include "core/Loop.h"
#include "core/LoopTimer.h"
#include "panel/ClockText.h"
#include "panel/ConfigFile.h"
#include "panel/PanelModel.h"
#include "sequences/GoNgTest.h"
#include "sequences/ProgramList.h"
#include "sequences/SequenceHost.h"
#include "sequences/StepRecords.h"
#include "sequences/VoltageSweep.h"

#include <functional>
#include <string>
#include <vector>

namespace ln {

// The shipped model table as the panel reads it from PowerType.dat.
std::vector<TPowerType> ShippedPowerTypes();

class HeadlessPanel : private IPanelView, private IPanelListener, public ISequenceHost {
public:
    // `link` is the supply's client (or a fake); its OnReceiveData is taken
    // over. The caller keeps the link's event descriptor watched on `loop`
    // (core::Loop::WatchReadable), as it may hold several links there.
    HeadlessPanel(core::Loop& loop, ISupplyLinkHost& link);
    ~HeadlessPanel() override;
    HeadlessPanel(const HeadlessPanel&) = delete;
    HeadlessPanel& operator=(const HeadlessPanel&) = delete;

    // As the window's creation ends: the model table, port, line speed and
    // address with the port search, a model request at the first tick, then
    // the poll tick.
    void Start(const TConfigRecord& config,
               std::vector<TPowerType> powerTypes = ShippedPowerTypes());

    PanelModel& Model() { return model_; }
    VoltageSweep& Sweep() { return sweep_; }
    ProgramList& Program() { return program_; }
    GoNgTest& GoNg() { return goNg_; }
    // The sequences' timers: their intervals are how long the step just
    // issued is held.
    const core::LoopTimer& SweepTimer() const { return sweepTimer_; }
    const core::LoopTimer& ProgramTimer() const { return programTimer_; }
    const core::LoopTimer& GoNgTimer() const { return goNgTimer_; }
    // Unlocked unless a timed run holds the panel's inputs.
    bool FrontPanelEnabled() const { return frontPanelEnabled_; }

    // The sequences' records, as the window keeps them (a parameter file fills them).
    TSettingsBlock Settings{};
    std::vector<TProgramStep> ProgramSteps;
    std::vector<TGoNgStep> GoNgSteps;

    // What the program would show in a message box; empty: standard error.
    std::function<void(const std::string&)> OnMessage;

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
    void SetFrontPanelEnabled(bool enabled) override { frontPanelEnabled_ = enabled; }
    void ShowMessage(const std::string& text) override;

private:
    // IPanelView: nothing to redraw.
    void PanelChanged() override {}
    // IPanelListener
    void BatchCompleted() override;
    void ModelRecognised(const TPowerType& type) override;

    ISupplyLinkHost& link_;
    SystemClock clock_;
    PanelModel model_;
    core::LoopTimer pollTimer_;
    core::LoopTimer sweepTimer_;
    core::LoopTimer programTimer_;
    core::LoopTimer goNgTimer_;
    VoltageSweep sweep_;
    ProgramList program_;
    GoNgTest goNg_;
    bool frontPanelEnabled_ = true;
};

} // namespace ln

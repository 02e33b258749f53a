#include "panel/PanelModel.h"

#include "SupplyLinkProj/supplylink.h"
#include "core/CommandOutcome.h"
#include "core/SupplyStatus.h"

#include <algorithm>
#include <cmath>

namespace ln {

namespace {

double ClampToRange(double value, double maximum) {
    // A NaN from anywhere must not leave the knob outside its range.
    if (!(value >= 0))
        return 0;
    return std::min(value, maximum);
}

} // namespace

PanelModel::PanelModel(IPanelView& view, const IClock& clock, const IMonotonicClock& monotonic)
    : view_(view), clock_(clock), runner_(monotonic) {
    SetEnglishMessageTexts(Messages);
    knobs_[Index(KnobId::Voltage)].Maximum = kVoltageKnobDesignMaximum;
    knobs_[Index(KnobId::Current)].Maximum = kCurrentKnobDesignMaximum;
    status_[Index(StatusPanelId::Model)] = " Model:";
    status_[Index(StatusPanelId::Comm)] = "  COMM:";
}

void PanelModel::SetLink(ISupplyLinkHost* link) {
    link_ = link;
    runner_.SetLink(link);
}

void PanelModel::AddListener(IPanelListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void PanelModel::RemoveListener(IPanelListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void PanelModel::ApplyLinkSettings(const TConfigRecord& config) {
    if (link_ != nullptr)
        link_->SetCommPort(config.PortIndex + 1);
    SetLineSpeed(config.BaudRate);
    SearchForSupply(config.SupplyAddress);
}

void PanelModel::SetLineSpeed(std::int32_t baud) {
    runner_.SetBaudRate(baud);
    if (link_ != nullptr)
        link_->SetCommBaudRate(baud);
}

void PanelModel::SearchForSupply(std::uint8_t address) {
    if (link_ == nullptr)
        return;
    searchAddress_ = address;
    // With 2 the address makes the link search the ports for the supply.
    link_->SetPowerIsSingle(2);
    link_->SetPowerAddress(address);
}

void PanelModel::SetVoltageLimit(double limit) {
    VoltageLimit = limit;
    MoveKnobMaximum(KnobId::Voltage, limit);
    Tell([limit](IPanelListener& l) { l.VoltageLimitShown(limit); });
    Changed();
}

void PanelModel::SetPowerTypes(std::vector<TPowerType> table) {
    PowerTypes = std::move(table);
    if (!PowerTypes.empty())
        VoltageLimit = PowerTypes.back().MaxVoltage;
}

void PanelModel::SetKnobSteps(KnobId id, const KnobSteps& steps) {
    knobs_[Index(id)].Steps = steps;
    Changed();
}

void PanelModel::SetKnobMaximum(KnobId id, double maximum) {
    MoveKnobMaximum(id, maximum);
    Changed();
}

void PanelModel::SetKnobPosition(KnobId id, double position) {
    MoveKnobPosition(id, position);
    Changed();
}

void PanelModel::MoveKnobMaximum(KnobId id, double maximum) {
    KnobState& knob = knobs_[Index(id)];
    knob.Maximum = maximum >= 0 ? maximum : 0;
    const double clamped = ClampToRange(knob.Position, knob.Maximum);
    if (clamped != knob.Position) {
        knob.Position = clamped;
        ApplyKnobChange(id);
    }
}

void PanelModel::MoveKnobPosition(KnobId id, double position) {
    KnobState& knob = knobs_[Index(id)];
    const double clamped = ClampToRange(position, knob.Maximum);
    if (clamped != knob.Position) {
        knob.Position = clamped;
        ApplyKnobChange(id);
    }
}

void PanelModel::SetLamp(LampId id, bool on) {
    lamps_[Index(id)] = on;
    Changed();
}

void PanelModel::SetStatusText(StatusPanelId panel, const std::string& text) {
    status_[Index(panel)] = text;
    Changed();
}

// A moved knob makes the batch prepared last go out again from its first step,
// which is how a set-point the user is still turning catches up with the supply.
void PanelModel::ApplyKnobChange(KnobId id) {
    runner_.RestartBatch();
    const double position = knobs_[Index(id)].Position;
    if (id == KnobId::Voltage)
        displays_.PresetV = position;
    else
        displays_.PresetA = position;
}

void PanelModel::SendBatch(std::int32_t steps,
                           const std::function<void(ISupplyLinkHost&)>& prepare) {
    try {
        runner_.StartBatch(steps);
        if (link_ != nullptr)
            prepare(*link_);
    } catch (const SupplyLinkError& e) {
        ReportLinkError(e.what());
    }
}

void PanelModel::TimerReadDataTimer() {
    const TickOutcome outcome = runner_.Tick();
    std::string failure = outcome.SendFailure;
    if (outcome.LinkLost) {
        lamps_[Index(LampId::RX)] = false;
        status_[Index(StatusPanelId::Comm)] = Messages.CommWaiting;
        // Without a port the supply cannot answer: look for it again, on
        // whichever port it answers now. A search still running is left to
        // finish, so a round that lasts longer than the silence still ends.
        try {
            if (link_ != nullptr) {
                const ISupplyLinkHost::LinkState state = link_->GetLinkState();
                if (!state.portOpen && !state.searching)
                    SearchForSupply(searchAddress_);
            }
        } catch (const SupplyLinkError& e) {
            failure = e.what();
        }
    }
    if (outcome.StatusRequested)
        lamps_[Index(LampId::TX)] = !lamps_[Index(LampId::TX)];
    if (!failure.empty())
        ReportTickFailure(failure);
    status_[Index(StatusPanelId::Clock)] = FormatClockText(clock_.LocalNow());
    Changed();
}

void PanelModel::LinkReceiveData() {
    if (link_ == nullptr)
        return;
    try {
        const std::int32_t code = link_->GetPowerNewDataFlag();
        runner_.ReplyArrived(code > 0);
        if (code > 0) {
            view_.ShowSequenceButtons(true);
            lastLinkError_.clear();
            tickFailureShown_ = false;
            lamps_[Index(LampId::RX)] = !lamps_[Index(LampId::RX)];
            status_[Index(StatusPanelId::Comm)] = Messages.CommSuccessful;
            if (code == SUPPLYLINK_REPLY_CTRL_RESULT) {
                ShowCommandResult();
            } else if (code == SUPPLYLINK_REPLY_STATUS) {
                ShowStatus();
            } else if (code == SUPPLYLINK_REPLY_MODEL) {
                ApplyModel();
                runner_.StepAnswered();
            }
        } else {
            lamps_[Index(LampId::RX)] = false;
            status_[Index(StatusPanelId::Comm)] = Messages.CommWaiting;
            view_.ShowSequenceButtons(false);
        }
        if (runner_.FinishBatchIfDone())
            Tell([](IPanelListener& l) { l.BatchCompleted(); });
    } catch (const SupplyLinkError& e) {
        ReportLinkError(e.what());
    }
    Changed();
}

void PanelModel::ShowCommandResult() {
    const std::int32_t result = link_->GetPowerCtrlResult() & 0xFF;
    std::string text;
    switch (result) {
    case SUPPLYLINK_RESULT_OPERATION_CORRECT:
        text = Messages.OperationCorrect;
        break;
    case SUPPLYLINK_RESULT_CHECK_ERROR:
        text = Messages.CheckError;
        break;
    case SUPPLYLINK_RESULT_ERROR_PARAM:
        text = Messages.ErrorParam;
        break;
    case SUPPLYLINK_RESULT_ERROR_COMMAND:
        text = Messages.ErrorCommand;
        break;
    case SUPPLYLINK_RESULT_ERROR_INEFFICACY_COMMAND:
        text = Messages.ErrorInefficacyCommand;
        break;
    default:
        break;
    }
    status_[Index(StatusPanelId::Result)] = text;
    // A refused command is answered all the same; only a garbled frame or an
    // unknown result is worth sending again.
    if (core::SupplyDecided(core::OutcomeOfResult(result)))
        runner_.StepAnswered();
}

void PanelModel::ShowStatus() {
    // During a batch the supply's status would move the knobs under the user's hand.
    if (!runner_.PollStatus())
        return;
    const core::SupplyStatus status = core::ReadStatus(*link_);
    const double voltage = status.voltage;
    const double current = status.current;
    VoltageLimit = status.voltageLimit;

    MoveKnobMaximum(KnobId::Voltage, VoltageLimit);
    Tell([limit = VoltageLimit](IPanelListener& l) { l.VoltageLimitShown(limit); });

    displays_.Voltage = voltage;
    MoveKnobPosition(KnobId::Voltage, status.voltagePreset);
    displays_.PresetV = status.voltagePreset;

    displays_.Current = current;
    MoveKnobPosition(KnobId::Current, status.currentPreset);
    displays_.PresetA = status.currentPreset;

    switches_[Index(SwitchId::Ctrl)] = status.pcControl;
    switches_[Index(SwitchId::Run)] = status.outputOn;
    lamps_[Index(LampId::OT)] = status.overTemperature;
    switches_[Index(SwitchId::Local)] = status.localKey;

    lamps_[Index(LampId::CV)] = status.regulation == core::Regulation::ConstantVoltage;
    lamps_[Index(LampId::CC)] = status.regulation == core::Regulation::ConstantCurrent;
    lamps_[Index(LampId::Unreg)] = status.regulation == core::Regulation::Unregulated;

    // Last, so that a listener (the reading recorder) finds the whole status shown.
    Tell([voltage, current](IPanelListener& l) { l.StatusShown(voltage, current); });
}

void PanelModel::ApplyModel() {
    ModelName = link_->GetPowerModel();
    // Read for the supply's sake of completeness; the panel shows neither.
    link_->GetPowerBarCode();
    link_->GetPowerVersion();

    const TPowerType* type = FindPowerType(PowerTypes, ModelName);
    if (type == nullptr) {
        status_[Index(StatusPanelId::Model)] = Messages.PowerModelError;
        return;
    }
    const TPowerType entry = *type;
    displayDecimals_ = entry.Decimals;
    VoltageLimit = entry.MaxVoltage;
    MoveKnobMaximum(KnobId::Voltage, entry.MaxVoltage + kVoltageKnobHeadroom);
    CurrentLimit = entry.MaxCurrent;
    MoveKnobMaximum(KnobId::Current, entry.MaxCurrent + kCurrentKnobHeadroom);
    Tell([&entry](IPanelListener& l) { l.ModelRecognised(entry); });
    status_[Index(StatusPanelId::Model)] = Messages.ModelPrefix + ModelName + " DC Power Supply";
}

void PanelModel::KnobPositionChange(KnobId id, double position) {
    KnobState& knob = knobs_[Index(id)];
    knob.Position = ClampToRange(position, knob.Maximum);
    ApplyKnobChange(id);
    Changed();
}

void PanelModel::KnobPositionChangeFinished(KnobId id) {
    if (!PcControlGuard())
        return;
    const double position = knobs_[Index(id)].Position;
    // The same set-point twice: each is answered on its own, so one lost reply
    // still leaves the supply at the value the user chose.
    SendBatch(2, [id, position](ISupplyLinkHost& link) {
        for (std::int32_t step = 0; step < 2; ++step) {
            if (id == KnobId::Voltage)
                link.SetPowerVoltagePreset(step, position);
            else
                link.SetPowerCurrentPreset(step, position);
        }
    });
}

bool PanelModel::PcControlGuard() {
    if (switches_[Index(SwitchId::Ctrl)])
        return true;
    view_.ShowMessage(Messages.NotPcControl);
    return false;
}

void PanelModel::iSwitchToggleCtrlMouseUp(bool on) {
    switches_[Index(SwitchId::Ctrl)] = on;
    // No guard: this switch is the way back to PC control.
    SendBatch(1, [on](ISupplyLinkHost& link) { link.SetPowerCtrlMode(0, on ? 1 : 0); });
    Changed();
}

void PanelModel::iSwitchToggleRunMouseUp(bool on) {
    switches_[Index(SwitchId::Run)] = on;
    // From the first use of the output switch on, messages stay English.
    SetEnglishMessageTexts(Messages);
    Changed();
    if (PcControlGuard())
        SendBatch(1, [on](ISupplyLinkHost& link) { link.SetPowerOutputState(0, on ? 1 : 0); });
}

void PanelModel::iSwitchToggleLocalMouseUp(bool on) {
    switches_[Index(SwitchId::Local)] = on;
    Changed();
    if (PcControlGuard())
        SendBatch(1, [on](ISupplyLinkHost& link) { link.SetPowerLocalKey(0, on ? 1 : 0); });
}

// A send that fails on a tick is link state like a silent supply: the status
// bar says why, five times a second, and a box says it once until the supply
// has answered again (a queue that stays full changes its text on every tick).
void PanelModel::ReportTickFailure(const std::string& text) {
    status_[Index(StatusPanelId::Comm)] = text;
    if (tickFailureShown_)
        return;
    tickFailureShown_ = true;
    view_.ShowMessage(text);
}

// The poll loop would repeat a failing call five times a second; the user sees
// each distinct failure once, and again only after the link has recovered.
void PanelModel::ReportLinkError(const std::string& text) {
    if (text == lastLinkError_)
        return;
    lastLinkError_ = text;
    view_.ShowMessage(text);
}

} // namespace ln

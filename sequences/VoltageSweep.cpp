#include "sequences/VoltageSweep.h"

#include "common/NumberText.h"

#include <cctype>

namespace ln {

namespace {

constexpr char kBackspace = 8;
constexpr char kCtrlC = 3;
constexpr char kCtrlV = 22;
constexpr std::int32_t kMinimumDelayMs = 1000;

} // namespace

VoltageSweep::VoltageSweep(ISequenceHost& host, ISequenceTimer& timer, TSettingsBlock& settings)
    : host_(host), timer_(timer), settings_(settings) {}

bool VoltageSweep::AcceptKey(const std::string& boxText, char key) {
    if (std::isdigit(static_cast<unsigned char>(key)) || key == kBackspace || key == kCtrlC ||
        key == kCtrlV)
        return true;
    return key == '.' && boxText.find('.') == std::string::npos;
}

double& VoltageSweep::Setting(int tag) {
    switch (tag) {
    case kBoxStart:
        return settings_.SweepStart;
    case kBoxStop:
        return settings_.SweepStop;
    case kBoxStep:
        return settings_.SweepStep;
    default:
        return settings_.SweepDelay;
    }
}

std::string VoltageSweep::iAnalogOutputStartChange(int tag, const std::string& text) {
    if (text.empty())
        return text;
    const double value = TextToFloat(text);
    std::string shown = text;
    if (tag == kBoxDelay) {
        if (value < 1)
            shown = "1";
    } else if (value > host_.VoltageLimit()) {
        shown = FloatToText(host_.VoltageLimit());
    }
    Setting(tag) = TextToFloat(shown);
    return shown;
}

std::string VoltageSweep::BoxText(int tag) {
    return iAnalogOutputStartChange(tag, FloatToText(Setting(tag)));
}

void VoltageSweep::sbRunOptionClick() {
    if (!host_.PcControlGuard()) {
        Notify();
        return;
    }
    if (settings_.SweepDelay < 1)
        settings_.SweepDelay = 1;
    timer_.SetInterval(TimerIntervalMs(settings_.SweepDelay, kMinimumDelayMs));
    timer_.SetEnabled(true);
    runDown_ = true;
    panelVisible_ = true;
    currentStep_ = -1;
    sweepIndex_ = 0;
    host_.SetFrontPanelEnabled(false);
    Notify();
}

void VoltageSweep::sbStepOptionClick() {
    Tick(false);
}

void VoltageSweep::Tick(bool fromTimer) {
    // A timed run keeps ticking while PC control is off and goes on once it is back.
    if (!host_.PcControlGuard())
        return;
    if (settings_.SweepStep == 0)
        settings_.SweepStep = 1;
    scan_.Start = settings_.SweepStart;
    scan_.Stop = settings_.SweepStop;
    scan_.Step = settings_.SweepStep;
    try {
        scan_.BuildPoints();
    } catch (const SweepTooLongError& e) {
        // Nothing sensible can be sent; a timed run ends rather than repeat this.
        if (fromTimer || runDown_)
            EndRun();
        Notify();
        host_.ShowMessage(e.what());
        return;
    }
    if (sweepIndex_ < scan_.PointCount) {
        const double point = scan_.Points[static_cast<std::size_t>(sweepIndex_)];
        host_.SendBatch(1,
                        [point](ISupplyLinkHost& link) { link.SetPowerVoltagePreset(0, point); });
    }
    panelVisible_ = true;
    allSteps_ = scan_.PointCount;
    currentStep_ = sweepIndex_;
    if (sweepIndex_ >= scan_.PointCount)
        EndRun();
    else
        ++sweepIndex_;
    Notify();
}

void VoltageSweep::EndRun() {
    timer_.SetEnabled(false);
    sweepIndex_ = 0;
    runDown_ = false;
    panelVisible_ = false;
    host_.SetFrontPanelEnabled(true);
}

void VoltageSweep::BatchCompleted() {
    if (!runDown_ && panelVisible_) {
        panelVisible_ = false;
        Notify();
    }
}

} // namespace ln

#include "panel/HeadlessPanel.h"

#include "core/LinkRules.h"
#include "core/ModelLimits.h"

#include <iostream>

namespace ln {

std::vector<TPowerType> ShippedPowerTypes() {
    std::vector<TPowerType> types;
    for (const core::ModelLimits& model : core::ShippedModels()) {
        TPowerType type;
        type.Name = model.name;
        // The supply reports five characters; PowerType.dat pads the same way.
        if (type.Name.size() == 4)
            type.Name += ' ';
        type.MaxVoltage = model.maxVoltage;
        type.MaxCurrent = model.maxCurrent;
        type.Decimals = static_cast<std::uint8_t>(model.decimals);
        types.push_back(type);
    }
    return types;
}

HeadlessPanel::HeadlessPanel(core::Loop& loop, ISupplyLinkHost& link)
    : link_(link), model_(*this, clock_),
      pollTimer_(
          loop, [this] { model_.TimerReadDataTimer(); },
          static_cast<std::int32_t>(core::kPollInterval.count())),
      sweepTimer_(loop, [this] { sweep_.TimerRunScanTimer(); }),
      programTimer_(loop, [this] { program_.TimerProgramRunTimer(); }),
      goNgTimer_(loop, [this] { goNg_.TimerGoNgRunTimer(); }), sweep_(*this, sweepTimer_, Settings),
      program_(*this, programTimer_, ProgramSteps), goNg_(*this, goNgTimer_, GoNgSteps) {
    model_.AddListener(this);
    link_.OnReceiveData = [this] { model_.LinkReceiveData(); };
    model_.SetLink(&link_);
    program_.Rebuild();
    goNg_.Rebuild();
}

HeadlessPanel::~HeadlessPanel() {
    for (core::LoopTimer* timer : {&pollTimer_, &sweepTimer_, &programTimer_, &goNgTimer_})
        timer->SetEnabled(false);
    model_.SetLink(nullptr);
    link_.OnReceiveData = nullptr;
}

void HeadlessPanel::Start(const TConfigRecord& config, std::vector<TPowerType> powerTypes) {
    model_.SetPowerTypes(std::move(powerTypes));
    model_.ModelName.clear();
    model_.SetKnobSteps(KnobId::Voltage, config.VoltageSteps);
    model_.SetKnobSteps(KnobId::Current, config.CurrentSteps);
    model_.ApplyLinkSettings(config);
    model_.IdentifyAtNextTick();
    pollTimer_.SetEnabled(true);
}

void HeadlessPanel::ShowMessage(const std::string& text) {
    if (OnMessage)
        OnMessage(text);
    else
        std::cerr << text << std::endl;
}

void HeadlessPanel::BatchCompleted() {
    sweep_.BatchCompleted();
    program_.BatchCompleted();
    goNg_.BatchCompleted();
}

void HeadlessPanel::ModelRecognised(const TPowerType& type) {
    program_.Grid().SetDisplayDecimals(type.Decimals);
    goNg_.Grid().SetDisplayDecimals(type.Decimals);
}

} // namespace ln

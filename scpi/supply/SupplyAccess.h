// What the SCPI commands and the command-line tool need of the supply: the
// last state it reported, and a way to send settings and hear how they ended.
// The link-bound SupplyController is the real one; tests put a fake in its place.
#pragma once

#include "SupplyLinkProj/supplylink.h"
#include "core/ModelLimits.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ln::scpi {

using core::FindModelLimits;
using core::ModelLimits;

// Regulation modes of the supply's status byte (core::Regulation as numbers,
// the way the SCPI status bits and the tool's texts test them).
enum RegulationMode : int {
    kRegulationNone = 0,
    kConstantVoltage = SUPPLYLINK_REGULATION_CV,
    kConstantCurrent = SUPPLYLINK_REGULATION_CC,
    kUnregulated = SUPPLYLINK_REGULATION_UNREGULATED,
};

struct SupplyStatus {
    double voltage = 0;       // measured, V
    double current = 0;       // measured, A
    double voltagePreset = 0; // V
    double currentPreset = 0; // A
    double voltageLimit = 0;  // the supply's voltage upper limit, V
    bool outputOn = false;
    bool pcControl = false;
    bool overTemperature = false;
    int regulation = kRegulationNone;
};

struct SupplySnapshot {
    bool connected = false;   // the supply answered within the link-loss time
    bool statusFresh = false; // `status` came from a reply within the link-loss time
    std::string model;        // as reported, trailing blanks removed; empty until known
    std::string version;
    std::string barCode;
    std::optional<ModelLimits> limits; // when the model is one of the shipped table
    SupplyStatus status;
    std::chrono::steady_clock::time_point statusTime{};
};

enum class SettingKind { ControlMode, OutputState, VoltageLimit, VoltagePreset, CurrentPreset };

struct SettingStep {
    SettingKind kind;
    double value; // V, A, or 0/1 for the switches
};

enum class SettingOutcome {
    Done,
    OutOfRange,        // the supply refused the value
    NotUnderPcControl, // the supply is under panel control
    Refused,           // any other refusal
    NoReply,           // the supply did not answer (or only with bad frames)
    NoSupply,          // no supply is connected right now
};

const char* SettingOutcomeText(SettingOutcome outcome);

class ISupplyAccess {
public:
    virtual ~ISupplyAccess() = default;
    virtual SupplySnapshot Snapshot() const = 0;
    // Sends the steps in order, each after the previous one was accepted; the
    // first refusal ends the batch. `done` runs once, later, never from inside
    // Submit itself.
    virtual void Submit(std::vector<SettingStep> steps,
                        std::function<void(SettingOutcome)> done) = 0;
};

} // namespace ln::scpi

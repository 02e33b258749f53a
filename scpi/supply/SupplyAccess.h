// What the SCPI commands and the command-line tool need of the supply: the
// last state it reported, and a way to send settings and hear how they ended.
// The link-bound SupplyController is the real one; tests put a fake in its place.
#pragma once

#include "SupplyLinkProj/supplylink.h"
#include "core/ModelLimits.h"
#include "core/SupplyStatus.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ln::scpi {

using core::FindModelLimits;
using core::ModelLimits;

// The supply's status as the core decodes it, for every front end alike.
using core::Regulation;
using core::SupplyStatus;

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
    // Runs `ready` once the snapshot holds a status the supply took after
    // `since`, or once none can be expected any more (no supply, or one poll
    // interval and one exchange have passed); later, never from inside the call.
    virtual void WhenStatusAfter(std::chrono::steady_clock::time_point since,
                                 std::function<void()> ready) = 0;
};

} // namespace ln::scpi

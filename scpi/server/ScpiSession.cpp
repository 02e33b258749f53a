#include "server/ScpiSession.h"

#include "common/Rounding.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ln::scpi {
namespace {

// The frames carry set-points as signed 32-bit milli-units.
constexpr double kLargestEncodable = 2147483.647;

// A value is rounded to the milli-units the frames carry before it is checked,
// so 1e-5 and 1e-400 both become 0 and -0.0004 is no negative value.
double ToSupplyResolution(double value) {
    if (!std::isfinite(value))
        return value;
    return static_cast<double>(RoundHalfEven(value * 1000.0)) / 1000.0;
}

std::string Fixed3(double value) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed, 3);
    if (ec != std::errc())
        return kNotANumber;
    return std::string(buffer.data(), end);
}

// *IDN? fields are separated by commas; a field must not contain one.
std::string IdentityField(const std::string& text, const char* absent) {
    std::string field;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E || c == ',' || c == ';' || c == '"')
            field += '_';
        else
            field += c;
    }
    return field.empty() ? absent : field;
}

int ErrorFor(SettingOutcome outcome) {
    switch (outcome) {
    case SettingOutcome::Done:
        return kNoError;
    case SettingOutcome::OutOfRange:
        return kDataOutOfRange;
    case SettingOutcome::NotUnderPcControl:
        return kSettingsConflict;
    case SettingOutcome::Refused:
        return kExecutionError;
    case SettingOutcome::NoReply:
    case SettingOutcome::NoSupply:
        return kHardwareError;
    }
    return kExecutionError;
}

} // namespace

ScpiSession::ScpiSession(ISupplyAccess& supply, Identity identity)
    : supply_(supply), identity_(std::move(identity)) {}

void ScpiSession::Run(const ParsedLine& line, std::function<void(const std::string&)> finished) {
    running_ = true;
    line_ = line;
    next_ = 0;
    answers_.clear();
    anyAnswer_ = false;
    finished_ = std::move(finished);
    Continue();
}

void ScpiSession::Continue() {
    while (next_ < line_.commands.size()) {
        const Command& command = line_.commands[next_++];
        if (Execute(command))
            return;
    }
    if (line_.error)
        errors_.Push(*line_.error);
    running_ = false;
    auto finished = std::move(finished_);
    finished_ = nullptr;
    if (finished)
        finished(answers_);
}

void ScpiSession::SubmitSettings(std::vector<SettingStep> steps) {
    // The supply may answer after this client is gone; keep the session alive
    // until then.
    auto self = shared_from_this();
    supply_.Submit(std::move(steps), [self](SettingOutcome outcome) {
        if (outcome == SettingOutcome::Done)
            self->settledAt_ = std::chrono::steady_clock::now();
        const int error = ErrorFor(outcome);
        if (error != kNoError)
            self->errors_.Push(error, outcome == SettingOutcome::OutOfRange
                                          ? std::string("refused by the supply")
                                          : SettingOutcomeText(outcome));
        self->Continue();
    });
}

bool ScpiSession::ResolveValue(const Command& command, SettingKind kind, double& value) {
    const SupplySnapshot snapshot = supply_.Snapshot();
    const NumericArgument& argument = *command.number;
    const auto& limits = snapshot.limits;
    switch (argument.kind) {
    case NumericArgument::Kind::Value:
        value = ToSupplyResolution(argument.value);
        if (!std::isfinite(value) || value < 0 || value > kLargestEncodable) {
            errors_.Push(kDataOutOfRange, command.header);
            return false;
        }
        return true;
    case NumericArgument::Kind::Minimum:
        value = 0;
        return true;
    case NumericArgument::Kind::Default:
        if (kind != SettingKind::VoltageLimit) {
            value = 0; // what *RST sets
            return true;
        }
        [[fallthrough]];
    case NumericArgument::Kind::Maximum:
        if (kind == SettingKind::VoltagePreset) {
            // The supply refuses a set-point above its voltage upper limit.
            const bool limitKnown = snapshot.statusFresh && snapshot.status.voltageLimit > 0;
            if (limits && limitKnown)
                value = std::min(limits->maxVoltage, snapshot.status.voltageLimit);
            else if (limits)
                value = limits->maxVoltage;
            else if (limitKnown)
                value = snapshot.status.voltageLimit;
            else
                break;
            return true;
        }
        if (!limits)
            break;
        value = kind == SettingKind::CurrentPreset ? limits->maxCurrent : limits->maxVoltage;
        return true;
    }
    errors_.Push(kSettingsConflict, "model not known: " + command.header);
    return false;
}

bool ScpiSession::ReadingUsable(const SupplySnapshot& snapshot) {
    if (snapshot.statusFresh)
        return true;
    // A supply that still counts as connected has only missed its last polls;
    // once the link is lost it is a hardware error.
    if (snapshot.connected)
        errors_.Push(kDataStale, "no fresh reading from the supply");
    else
        errors_.Push(kHardwareError, "no reading from the supply");
    return false;
}

std::string ScpiSession::Reading(double value, const SupplySnapshot& snapshot) {
    if (!ReadingUsable(snapshot))
        return kNotANumber;
    return Fixed3(value);
}

bool ScpiSession::RefusedOutsidePcControl() {
    // As the front panel does: nothing is sent while the last status says the
    // supply is under panel control. Without a link the setting goes on and is
    // answered with the missing supply.
    const SupplySnapshot s = supply_.Snapshot();
    const bool statusKnown = s.statusFresh || s.statusTime != SupplySnapshot{}.statusTime;
    if (!s.connected || !statusKnown || s.status.pcControl)
        return false;
    errors_.Push(kSettingsConflict, SettingOutcomeText(SettingOutcome::NotUnderPcControl));
    return true;
}

std::string ScpiSession::LimitAnswer(const Command& command, SettingKind kind) {
    double value = 0;
    if (!ResolveValue(command, kind, value))
        return kNotANumber;
    return Fixed3(value);
}

std::string ScpiSession::IdentityAnswer() const {
    const SupplySnapshot snapshot = supply_.Snapshot();
    return IdentityField(identity_.manufacturer, "0") + "," + IdentityField(snapshot.model, "0") +
           "," + IdentityField(snapshot.barCode, "0") + "," + IdentityField(snapshot.version, "0");
}

bool ScpiSession::WaitsForStatusAfterSetting(const Command& command) {
    if (!settledAt_ || !command.query)
        return false;
    switch (command.id) {
    case CommandId::Voltage:
    case CommandId::Current:
    case CommandId::VoltageProtection:
        if (command.number) // MIN|MAX|DEF: limits, not the supply's state
            return false;
        break;
    case CommandId::Output:
    case CommandId::MeasureVoltage:
    case CommandId::MeasureCurrent:
    case CommandId::QuestionableCondition:
        break;
    default:
        return false;
    }
    const auto since = *settledAt_;
    if (supply_.Snapshot().statusTime > since) {
        settledAt_.reset();
        return false;
    }
    auto self = shared_from_this();
    supply_.WhenStatusAfter(since, [self] {
        // Whatever came, the reading runs now; it waits no second time.
        self->settledAt_.reset();
        --self->next_;
        self->Continue();
    });
    return true;
}

bool ScpiSession::Execute(const Command& command) {
    std::string answer;
    const auto state = [this] { return supply_.Snapshot(); };
    if (WaitsForStatusAfterSetting(command))
        return true;
    if (!command.query) {
        double value = 0;
        switch (command.id) {
        case CommandId::Reset:
            if (RefusedOutsidePcControl())
                return false;
            SubmitSettings({{SettingKind::OutputState, 0},
                            {SettingKind::VoltagePreset, 0},
                            {SettingKind::CurrentPreset, 0}});
            return true;
        case CommandId::ClearStatus:
            errors_.Clear();
            return false;
        case CommandId::OperationComplete:
        case CommandId::Wait:
            return false; // every command has finished before the next runs
        case CommandId::SystemRemote:
            SubmitSettings({{SettingKind::ControlMode, 1}});
            return true;
        case CommandId::SystemLocal:
            SubmitSettings({{SettingKind::ControlMode, 0}});
            return true;
        case CommandId::Voltage:
            if (!ResolveValue(command, SettingKind::VoltagePreset, value) ||
                RefusedOutsidePcControl())
                return false;
            SubmitSettings({{SettingKind::VoltagePreset, value}});
            return true;
        case CommandId::Current:
            if (!ResolveValue(command, SettingKind::CurrentPreset, value) ||
                RefusedOutsidePcControl())
                return false;
            SubmitSettings({{SettingKind::CurrentPreset, value}});
            return true;
        case CommandId::VoltageProtection:
            if (!ResolveValue(command, SettingKind::VoltageLimit, value) ||
                RefusedOutsidePcControl())
                return false;
            SubmitSettings({{SettingKind::VoltageLimit, value}});
            return true;
        case CommandId::Output:
            if (RefusedOutsidePcControl())
                return false;
            SubmitSettings({{SettingKind::OutputState, command.state.value_or(false) ? 1.0 : 0.0}});
            return true;
        default: // the parser lets no other command through without '?'
            return false;
        }
    }

    switch (command.id) {
    case CommandId::Identify:
        answer = IdentityAnswer();
        break;
    case CommandId::OperationComplete:
        answer = "1";
        break;
    case CommandId::SystemError:
        answer = errors_.PopFormatted();
        break;
    case CommandId::SystemVersion:
        answer = "1999.0";
        break;
    case CommandId::Voltage:
    case CommandId::Current:
    case CommandId::VoltageProtection: {
        const SettingKind kind = command.id == CommandId::Voltage   ? SettingKind::VoltagePreset
                                 : command.id == CommandId::Current ? SettingKind::CurrentPreset
                                                                    : SettingKind::VoltageLimit;
        if (command.number) {
            answer = LimitAnswer(command, kind);
            break;
        }
        const SupplySnapshot s = state();
        const double value = kind == SettingKind::VoltagePreset   ? s.status.voltagePreset
                             : kind == SettingKind::CurrentPreset ? s.status.currentPreset
                                                                  : s.status.voltageLimit;
        answer = Reading(value, s);
        break;
    }
    case CommandId::Output: {
        const SupplySnapshot s = state();
        ReadingUsable(s);
        answer = s.status.outputOn ? "1" : "0";
        break;
    }
    case CommandId::MeasureVoltage: {
        const SupplySnapshot s = state();
        answer = Reading(s.status.voltage, s);
        break;
    }
    case CommandId::MeasureCurrent: {
        const SupplySnapshot s = state();
        answer = Reading(s.status.current, s);
        break;
    }
    case CommandId::QuestionableCondition: {
        const SupplySnapshot s = state();
        int bits = 0;
        if (ReadingUsable(s)) {
            bits |= s.status.regulation == Regulation::ConstantVoltage ? 1 : 0;
            bits |= s.status.regulation == Regulation::ConstantCurrent ? 2 : 0;
            bits |= s.status.regulation == Regulation::Unregulated ? 4 : 0;
            bits |= s.status.overTemperature ? 16 : 0;
        }
        answer = std::to_string(bits);
        break;
    }
    default: // the parser lets no other query through
        return false;
    }
    if (anyAnswer_)
        answers_ += ';';
    answers_ += answer;
    anyAnswer_ = true;
    return false;
}

} // namespace ln::scpi

// One client's view of the supply: its error queue, and the running of its
// lines command by command. A setting waits for the supply's answer before the
// next command of the line runs, so "VOLT 5;*OPC?" answers once the supply has
// taken the voltage. Readings come from the background status poll and cost
// no exchange with the supply; the first reading after a setting of this
// client waits for a status taken after it, so that "VOLT 5;*OPC?" followed by
// "MEAS:VOLT?" never reads the supply as it was before.
#pragma once

#include "parser/ScpiErrors.h"
#include "parser/ScpiParser.h"
#include "supply/SupplyAccess.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ln::scpi {

struct Identity {
    std::string manufacturer = "LN4300";
};

// SCPI's answer for a value that is not known.
constexpr const char* kNotANumber = "9.91E+37";

class ScpiSession : public std::enable_shared_from_this<ScpiSession> {
public:
    ScpiSession(ISupplyAccess& supply, Identity identity);

    // Runs the line; `finished` gets the answers of its queries joined by ';'
    // (empty when it asked nothing), once every command has run. Call again
    // only after `finished` ran.
    void Run(const ParsedLine& line, std::function<void(const std::string&)> finished);

    // A line longer than the input limit was dropped.
    void ReportOverrun() { errors_.Push(kInputBufferOverrun); }

    ErrorQueue& Errors() { return errors_; }
    bool Busy() const { return running_; }

private:
    void Continue();
    // Runs one command; true when it went to the supply and Continue() will be
    // called again when it ends.
    bool Execute(const Command& command);
    void SubmitSettings(std::vector<SettingStep> steps);
    bool ResolveValue(const Command& command, SettingKind kind, double& value);
    // False, with the error queued, when the snapshot holds no fresh status.
    bool ReadingUsable(const SupplySnapshot& snapshot);
    std::string Reading(double value, const SupplySnapshot& snapshot);
    // True when the reading waits for a status after this client's last setting;
    // the command then runs again once it has come.
    bool WaitsForStatusAfterSetting(const Command& command);
    // True, with -221 queued, when the supply is known to be under panel control.
    bool RefusedOutsidePcControl();
    std::string LimitAnswer(const Command& command, SettingKind kind);
    std::string IdentityAnswer() const;

    ISupplyAccess& supply_;
    Identity identity_;
    ErrorQueue errors_;

    bool running_ = false;
    ParsedLine line_;
    std::size_t next_ = 0;
    std::string answers_;
    bool anyAnswer_ = false;
    std::function<void(const std::string&)> finished_;
    // When this client's last setting was done, until a reading has waited for it.
    std::optional<std::chrono::steady_clock::time_point> settledAt_;
};

} // namespace ln::scpi

#include "ctl/CtlCommands.h"

#include "ctl/CsvLog.h"
#include "supply/ControllerLoop.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace ln::scpi {
namespace {

using Clock = SupplyController::Clock;

std::chrono::milliseconds Millis(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000.0)));
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string BusyText(int port) {
    return "COM" + std::to_string(port) + " is busy: another program holds it";
}

const char* RegulationText(Regulation regulation) {
    switch (regulation) {
    case Regulation::ConstantVoltage:
        return "constant voltage";
    case Regulation::ConstantCurrent:
        return "constant current";
    case Regulation::Unregulated:
        return "unregulated";
    case Regulation::None:
        break;
    }
    return "no regulation mode";
}

// A controller for the options' port (or the search), started.
class Session {
public:
    // quiet: the controller's notices are not passed on.
    Session(const CtlOptions& options, int stopFd, std::ostream& err, ControllerOptions controller,
            bool quiet = false)
        : options_(options), stopFd_(stopFd), err_(err), quiet_(quiet) {
        controller_ = std::make_unique<SupplyController>(
            controller, [this](const std::string& text) { Notice(text); });
        controller_->Start();
    }

    SupplyController& Controller() { return *controller_; }

    // Waits for `done`; false when the time ran out or the user stopped.
    bool Await(const std::function<bool()>& done, Clock::duration limit) {
        const LoopEnd end = RunController(*controller_, done, Clock::now() + limit, stopFd_);
        stopped_ = end == LoopEnd::Stopped;
        return end == LoopEnd::Done;
    }

    bool Stopped() const { return stopped_; }

    // The supply, found and with a fresh status; false (with a message) if not.
    bool Connect() {
        const auto limit = Millis(options_.timeoutSeconds);
        const bool found =
            Await([this] { return controller_->Ready() || controller_->SearchGaveUp(); }, limit);
        if (!found || !controller_->Ready()) {
            if (!stopped_)
                err_ << "ln4300-ctl: " << NoSupplyText() << "\n";
            return false;
        }
        if (!Await([this] { return controller_->Snapshot().statusFresh; }, limit)) {
            if (!stopped_)
                err_ << "ln4300-ctl: the supply did not report its status\n";
            return false;
        }
        return true;
    }

    std::string NoSupplyText() const {
        if (controller_->PortBusy())
            return BusyText(options_.controller.port);
        if (options_.controller.port > 0)
            return "no supply answered on COM" + std::to_string(options_.controller.port);
        return "no supply answered on COM1..COM10";
    }

private:
    void Notice(const std::string& text) {
        // Found/lost lines are for the server's log, a busy port is said once at
        // the end; the tool says what matters itself.
        if (quiet_ || text.rfind("Supply found", 0) == 0 ||
            text.rfind("No supply answered", 0) == 0 || text.find(" is busy") != std::string::npos)
            return;
        err_ << "ln4300-ctl: " << text << "\n";
    }

    const CtlOptions& options_;
    int stopFd_;
    std::ostream& err_;
    bool quiet_;
    std::unique_ptr<SupplyController> controller_;
    bool stopped_ = false;
};

int Find(const CtlOptions& options, int stopFd, std::ostream& out, std::ostream& err) {
    // Port by port, so that the answer can name the port; a port that is absent
    // or silent costs one model request's wait. What each port lacks is not
    // told: the one line at the end sums it up.
    std::string busy;
    for (int port = 1; port <= 10; ++port) {
        ControllerOptions controller = options.controller;
        controller.port = port;
        controller.pollInterval = std::chrono::milliseconds(0);
        Session session(options, stopFd, err, controller, true);
        const bool found = session.Await([&] { return session.Controller().Ready(); },
                                         std::chrono::milliseconds(800));
        if (session.Stopped())
            return kExitNoSupply;
        if (found) {
            const SupplySnapshot s = session.Controller().Snapshot();
            out << "COM" << port << ": model " << s.model << ", version " << s.version;
            if (s.limits)
                out << " (" << Format("%g", s.limits->maxVoltage) << " V, "
                    << Format("%g", s.limits->maxCurrent) << " A)";
            out << "\n";
            return kExitOk;
        }
        if (session.Controller().PortBusy())
            busy += (busy.empty() ? "" : ", ") + BusyText(port);
    }
    err << "ln4300-ctl: no supply answered on COM1..COM10";
    if (!busy.empty())
        err << " (" << busy << ")";
    err << "\n";
    return kExitNoSupply;
}

int Status(Session& session, std::ostream& out) {
    const SupplySnapshot s = session.Controller().Snapshot();
    const SupplyStatus& st = s.status;
    out << "Model:       " << s.model << " (version " << s.version << ")\n";
    out << "Output:      " << (st.outputOn ? "on, " : "off, ") << RegulationText(st.regulation)
        << "\n";
    out << "Control:     " << (st.pcControl ? "PC" : "panel") << "\n";
    out << "Set-points:  " << Format("%.3f V", st.voltagePreset) << "  "
        << Format("%.3f A", st.currentPreset) << "  (voltage limit "
        << Format("%.3f V", st.voltageLimit) << ")\n";
    out << "Measured:    " << Format("%.3f V", st.voltage) << "  " << Format("%.3f A", st.current)
        << "\n";
    out << "Temperature: " << (st.overTemperature ? "OVER-TEMPERATURE" : "normal") << "\n";
    return kExitOk;
}

int Apply(Session& session, std::vector<SettingStep> steps, const std::string& what,
          std::ostream& out, std::ostream& err) {
    std::optional<SettingOutcome> outcome;
    session.Controller().Submit(std::move(steps), [&](SettingOutcome o) { outcome = o; });
    session.Await([&] { return outcome.has_value(); }, std::chrono::seconds(30));
    if (!outcome) {
        err << "ln4300-ctl: stopped before the supply answered\n";
        return kExitNoSupply;
    }
    switch (*outcome) {
    case SettingOutcome::Done:
        out << what << "\n";
        return kExitOk;
    case SettingOutcome::NotUnderPcControl:
        err << "ln4300-ctl: refused: the supply is not under PC control "
               "(ln4300-ctl remote on)\n";
        return kExitRefused;
    case SettingOutcome::OutOfRange:
        err << "ln4300-ctl: refused: value out of range";
        if (const auto limits = session.Controller().Snapshot().limits)
            err << " (this model: up to " << Format("%g", limits->maxVoltage) << " V, "
                << Format("%g", limits->maxCurrent) << " A, and not above the voltage limit)";
        err << "\n";
        return kExitRefused;
    case SettingOutcome::Refused:
        err << "ln4300-ctl: refused by the supply\n";
        return kExitRefused;
    case SettingOutcome::NoReply:
    case SettingOutcome::NoSupply:
        err << "ln4300-ctl: " << SettingOutcomeText(*outcome) << "\n";
        return kExitNoSupply;
    }
    return kExitRefused;
}

// The CSV file, opened before the supply is looked for so that a bad path is
// told at once; null with the reason said when it cannot be written.
std::unique_ptr<std::ofstream> OpenCsv(const CtlOptions& options, std::ostream& err) {
    auto file = std::make_unique<std::ofstream>();
    if (options.csvPath == "-")
        return file;
    errno = 0;
    file->open(options.csvPath, std::ios::out | std::ios::trunc);
    if (!*file) {
        err << "ln4300-ctl: cannot write " << options.csvPath << ": "
            << (errno != 0 ? std::strerror(errno) : "cannot open") << "\n";
        return nullptr;
    }
    return file;
}

int Log(Session& session, const CtlOptions& options, std::ofstream& file, std::ostream& out,
        std::ostream& err) {
    std::ostream* csv = file.is_open() ? static_cast<std::ostream*>(&file) : &out;
    const auto writeFailed = [&] {
        err << "ln4300-ctl: writing "
            << (options.csvPath == "-" ? "standard output" : options.csvPath)
            << " failed: " << (errno != 0 ? std::strerror(errno) : "write error") << "\n";
        return kExitFileError;
    };
    const bool progress = isatty(STDERR_FILENO) != 0 && &err == &std::cerr;
    errno = 0;
    *csv << kCsvHeader << "\n";
    csv->flush();
    if (!*csv)
        return writeFailed();
    const auto interval = Millis(options.intervalSeconds);
    const auto start = Clock::now();
    const auto wallStart = std::chrono::system_clock::now();
    // Without a duration: until interrupted.
    const Clock::time_point end = options.durationSeconds ? start + Millis(*options.durationSeconds)
                                                          : Clock::time_point::max();
    for (long long k = 0;; ++k) {
        const auto due = start + k * interval;
        if (due > end)
            break;
        // The supply keeps being polled while waiting for the row's moment.
        session.Await([] { return false; }, due - Clock::now());
        if (session.Stopped())
            break;
        const SupplySnapshot s = session.Controller().Snapshot();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto wall =
            wallStart +
            std::chrono::duration_cast<std::chrono::system_clock::duration>(Clock::now() - start);
        errno = 0;
        *csv << CsvRow(wall, seconds, s) << "\n";
        csv->flush();
        if (!*csv)
            return writeFailed();
        if (progress) {
            err << "\r" << Format("%8.1f s", seconds);
            if (options.durationSeconds)
                err << Format(" / %.1f s", *options.durationSeconds);
            if (s.statusFresh)
                err << Format("  %.3f V", s.status.voltage) << Format("  %.3f A", s.status.current);
            err << "  " << ModeText(s) << "     " << std::flush;
        }
    }
    if (progress)
        err << "\n";
    return kExitOk;
}

} // namespace

int RunCtlCommand(const CtlOptions& options, int stopFd, std::ostream& out, std::ostream& err) {
    if (options.command == CtlCommand::Find)
        return Find(options, stopFd, out, err);

    std::unique_ptr<std::ofstream> csvFile;
    if (options.command == CtlCommand::Log) {
        csvFile = OpenCsv(options, err);
        if (!csvFile)
            return kExitFileError;
    }
    Session session(options, stopFd, err, options.controller);
    if (!session.Connect())
        return kExitNoSupply;
    switch (options.command) {
    case CtlCommand::Status:
        return Status(session, out);
    case CtlCommand::Set: {
        std::vector<SettingStep> steps;
        std::string what = "Set";
        if (options.voltage) {
            steps.push_back({SettingKind::VoltagePreset, *options.voltage});
            what += Format(" %.3f V", *options.voltage);
        }
        if (options.current) {
            steps.push_back({SettingKind::CurrentPreset, *options.current});
            what += Format(" %.3f A", *options.current);
        }
        return Apply(session, steps, what, out, err);
    }
    case CtlCommand::Output:
        return Apply(session, {{SettingKind::OutputState, options.on ? 1.0 : 0.0}},
                     options.on ? "Output on" : "Output off", out, err);
    case CtlCommand::Remote:
        return Apply(session, {{SettingKind::ControlMode, options.on ? 1.0 : 0.0}},
                     options.on ? "PC control on" : "PC control off", out, err);
    case CtlCommand::Log:
        return Log(session, options, *csvFile, out, err);
    case CtlCommand::Help:
    case CtlCommand::Version:
    case CtlCommand::Find:
    case CtlCommand::Run: // RunSequenceCommand, through the panel's own logic
        break;
    }
    return kExitOk;
}

} // namespace ln::scpi

#include "ctl/RunCommand.h"

#include "core/CommandOutcome.h"
#include "core/Loop.h"
#include "core/SupplyLinkClient.h"
#include "ctl/RunReport.h"
#include "ctl/SequenceRun.h"
#include "language/CodePage.h"
#include "language/LanguageId.h"
#include "panel/HeadlessPanel.h"

#include <cmath>
#include <unistd.h>

namespace ln::scpi {
namespace {

using Clock = core::Loop::Clock;

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The supply's answers as the panel hears them, and the first refusal.
class ReplyWatch : public IPanelListener {
public:
    explicit ReplyWatch(ISupplyLinkHost& link) : link_(link) {}

    void StatusShown(double, double) override { ++statuses; }
    void BatchCompleted() override {
        ++batches;
        const core::CommandOutcome outcome = core::OutcomeOfResult(link_.GetPowerCtrlResult());
        if (refusal.empty() && outcome != core::CommandOutcome::Done &&
            core::SupplyDecided(outcome))
            refusal = core::CommandOutcomeText(outcome);
    }

    int statuses = 0;
    int batches = 0;
    std::string refusal;

private:
    ISupplyLinkHost& link_;
};

} // namespace

int RunSequenceCommand(const CtlOptions& options, int stopFd, std::ostream& out,
                       std::ostream& err) {
    const RunOptions& run = options.run;
    // The file first: a file the program would refuse sends nothing at all.
    TParameterSet set;
    try {
        set = LoadParameterFile(run.parameterFile, AnsiCodePage(SystemLanguageId()));
    } catch (const ParameterFileError& error) {
        err << "ln4300-ctl: " << error.what() << "\n";
        return kExitUsage;
    }
    const std::optional<ReportFormat> format =
        run.reportPath.empty() ? std::nullopt : ReportFormatOf(run.reportPath);

    core::Loop loop;
    core::SupplyLinkClient link(
        [&err](const std::string& text) { err << "ln4300-ctl: " << text << "\n"; });
    loop.WatchReadable(link.EventFd(), [&link] { link.Dispatch(); });
    bool stopped = false;
    if (stopFd >= 0)
        loop.WatchReadable(stopFd, [&] {
            stopped = true;
            loop.Quit();
        });

    HeadlessPanel panel(loop, link);
    std::string panelMessage;
    panel.OnMessage = [&](const std::string& text) {
        err << "ln4300-ctl: " << text << "\n";
        if (panelMessage.empty())
            panelMessage = text;
    };
    ReplyWatch watch(link);
    panel.Model().AddListener(&watch);
    struct Unlisten {
        PanelModel& model;
        IPanelListener* listener;
        ~Unlisten() { model.RemoveListener(listener); }
    } unlisten{panel.Model(), &watch};

    TConfigRecord config;
    if (options.controller.port > 0)
        config.PortIndex = static_cast<std::uint8_t>(options.controller.port - 1);
    config.SupplyAddress = static_cast<std::uint8_t>(options.controller.address);
    config.BaudRate = options.controller.baudRate;
    panel.Start(config);

    PanelModel& model = panel.Model();
    const auto found = [&] { return !model.ModelName.empty() && watch.statuses > 0; };
    loop.RunUntil([&] { return stopped || found(); },
                  Clock::now() + Seconds(options.timeoutSeconds));
    if (stopped)
        return kExitInterrupted;
    if (!found()) {
        err << "ln4300-ctl: no supply answered\n";
        return kExitNoSupply;
    }

    // As the user would with the switch; the output stays as it is.
    if (!model.SwitchOn(SwitchId::Ctrl)) {
        const int batches = watch.batches;
        model.iSwitchToggleCtrlMouseUp(true);
        int statuses = 0;
        loop.RunUntil(
            [&] {
                if (watch.batches == batches)
                    statuses = watch.statuses;
                return stopped || !watch.refusal.empty() ||
                       (watch.batches > batches && watch.statuses > statuses);
            },
            Clock::now() + Seconds(options.timeoutSeconds));
        if (stopped)
            return kExitInterrupted;
        if (!watch.refusal.empty() || !model.SwitchOn(SwitchId::Ctrl)) {
            err << "ln4300-ctl: the supply did not take PC control"
                << (watch.refusal.empty() ? "" : ": " + watch.refusal) << "\n";
            return watch.batches > batches ? kExitRefused : kExitNoSupply;
        }
    }

    SequenceRun sequence(panel, *run.kind, set, BaseName(run.parameterFile), run.passes);
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    sequence.StepDone = [&](const RunStep& step) {
        out << StepLine(*run.kind, step) << std::endl;
        if (terminal)
            err << "\r" << BaseName(run.parameterFile) << ": step " << step.number << ", "
                << static_cast<long>(std::lround(step.issuedAt)) << " s " << std::flush;
    };
    panelMessage.clear();
    watch.refusal.clear();
    if (!sequence.Begin()) {
        err << "ln4300-ctl: the run did not start\n";
        return kExitRefused;
    }

    const Clock::duration lostAfter = Seconds(run.lostTimeoutSeconds);
    bool lost = false;
    // The panel keeps polling and looks for the supply again as the program
    // does; the run only gives up once it has waited this long.
    loop.RunUntil([&] {
        lost = Clock::now() - sequence.LastReply() > lostAfter;
        return stopped || lost || !watch.refusal.empty() || !sequence.Running();
    });
    const RunRecord& record = sequence.Finish();
    if (terminal)
        err << "\n";

    int code = kExitOk;
    if (stopped)
        code = kExitInterrupted;
    else if (lost) {
        err << "ln4300-ctl: the supply stopped answering\n";
        code = kExitNoSupply;
    } else if (!watch.refusal.empty()) {
        err << "ln4300-ctl: refused by the supply: " << watch.refusal << "\n";
        code = kExitRefused;
    } else if (record.Failures() > 0)
        code = kExitStepFailed;

    if (format) {
        try {
            WriteReport(run.reportPath, *format, record);
        } catch (const std::exception& error) {
            err << "ln4300-ctl: " << error.what() << "\n";
            if (code == kExitOk)
                code = kExitRefused;
        }
    }
    return code;
}

} // namespace ln::scpi

// The whole front panel in one process, polling the simulated supply at 5 Hz
// through the real link library with both strip charts live and the large
// voltage chart open: CPU over the steady state and peak resident memory.
// The supply drives a load that changes every few seconds, so the traces move.
// Usage: chart_polling_bench [seconds, default 30] [--xvfb] [--open-after S]
//                            [--screens DIR]
//   --open-after S polls S seconds (default 3) before the large chart opens and the
//                  measured stretch begins; from about 100 s on the strip charts
//                  scroll with every reading, their steady state on a desktop
//   --xvfb         draws on an Xvfb server of its own, as on a desktop, instead of
//                  the offscreen platform (a DISPLAY already set is used as it is)
//   --screens DIR  also writes pictures of the windows to DIR: the front panel at
//                  the end, the large chart with its cursors and limits shown, and
//                  the two previews with sample plans, and the large chart's printout
//                  as a PDF.
// Run under callgrind (valgrind --tool=callgrind --instr-atstart=no
// --collect-atstart=no), it counts the instructions of the measured stretch alone,
// a figure that does not depend on what else the machine is doing; divided by the
// readings it is the cost of one status reply.
#include "panel/MainWindow.h"
#include "panel/WindowSet.h"
#include "plots/ChartOutput.h"
#include "plots/ChartPlot.h"
#include "plots/LargeChartWindow.h"
#include "plots/MainWindowCharts.h"
#include "plots/PreviewWindows.h"

#include <QAbstractButton>
#include <QPixmap>

#include <QApplication>
#include <QTimer>

#include "support/ChildProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

namespace {

using ln::bench::Spawn;
using ln::bench::Stop;

namespace fs = std::filesystem;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long PeakResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void Grab(QWidget* window, const std::string& folder, const char* name) {
    if (folder.empty())
        return;
    const std::string path = folder + "/" + name;
    if (!window->grab().save(QString::fromStdString(path)))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
}

// Shows a modal preview, takes its picture and closes it.
void GrabModal(QDialog* dialog, const std::function<void()>& open, const std::string& folder,
               const char* name) {
    QTimer::singleShot(300, dialog, [=] {
        Grab(dialog, folder, name);
        dialog->reject();
    });
    open();
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    int openAfter = 3;
    std::string screens;
    pid_t xvfb = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--xvfb" && std::getenv("DISPLAY") == nullptr)
            xvfb = ln::bench::StartXvfb();
        else if (arg == "--xvfb")
            continue;
        else if (arg == "--open-after" && i + 1 < argc)
            openAfter = std::atoi(argv[++i]);
        else if (arg == "--screens" && i + 1 < argc)
            screens = fs::absolute(argv[++i]).string();
        else
            seconds = std::atoi(argv[i]);
    }
    if (!screens.empty())
        fs::create_directories(screens);
    char pattern[] = "/tmp/chart-bench-XXXXXX";
    const fs::path work = mkdtemp(pattern);
    for (const fs::directory_entry& e : fs::directory_iterator(LN_SHIPPED_DIR)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".a" && ext != ".cmake" && ext != "")
            fs::copy_file(e.path(), work / e.path().filename());
    }

    int pipeFds[2];
    int consoleFds[2];
    if (pipe(pipeFds) != 0 || pipe(consoleFds) != 0)
        return 1;
    const pid_t sim =
        Spawn({LN_SIM_PROGRAM, "--model", "4305A", "--pc-control", "--load", "4", "--noise", "3"},
              {/*stdin*/ consoleFds[0], /*stdout*/ pipeFds[1]});
    close(pipeFds[1]);
    close(consoleFds[0]);
    FILE* simOut = fdopen(pipeFds[0], "r");
    char pty[256] = {};
    if (sim <= 0 || simOut == nullptr || fgets(pty, sizeof pty, simOut) == nullptr) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    pty[std::string(pty).find_last_not_of("\r\n") + 1] = '\0';
    setenv("SUPPLYLINK_COM1", pty, 1);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    fs::current_path(work);

    double cpuFrom = 0;
    double cpuTo = 0;
    std::size_t points = 0;
    std::size_t readingsFrom = 0;
    std::size_t readingsTo = 0;
    // How the voltage strip chart and the large chart showed the readings of the
    // measured stretch: whole replots, or the picture scrolled.
    std::size_t replots = 0;
    std::size_t scrolls = 0;
    {
        QApplication app(argc, argv);
        ln::WindowSet windows;
        windows.Main().show();
        ln::MainWindowCharts& charts = windows.Main().Charts();
        // 12 V with a 5 A limit into 1.5 to 8 ohm: constant voltage, then current.
        QTimer::singleShot(2000, &app, [&] {
            windows.Main().Model().SendBatch(3, [](ln::ISupplyLinkHost& link) {
                link.SetPowerVoltagePreset(0, 12);
                link.SetPowerCurrentPreset(1, 5);
                link.SetPowerOutputState(2, 1);
            });
        });
        QTimer loads;
        int loadIndex = 0;
        QObject::connect(&loads, &QTimer::timeout, [&] {
            static const char* const kLoads[] = {"8", "4", "1.5", "6", "3", "2", "5"};
            const std::string line = std::string("load ") + kLoads[loadIndex++ % 7] + "\n";
            if (write(consoleFds[1], line.data(), line.size()) < 0)
                std::perror("load");
        });
        loads.start(4000);
        // Readings taken, counted on the voltage strip chart's statistics.
        const auto readings = [&charts] {
            return charts.iPlotVoltage()->Model().Points(0).Stats().Count;
        };
        // Some seconds to find the supply, then the large chart opens (modally,
        // as a double-click opens it) and the measured stretch begins.
        QTimer::singleShot(openAfter * 1000, &app, [&] {
            ln::TFormLargeChart* large = charts.VoltageLargeChart();
            // The stretch starts once the window has been drawn the first time, so
            // that it holds what every reading costs and not what opening costs.
            constexpr int kSettleMs = 2000;
            QTimer::singleShot(kSettleMs, large, [&] {
                CALLGRIND_ZERO_STATS;
                CALLGRIND_START_INSTRUMENTATION;
                CALLGRIND_TOGGLE_COLLECT;
                cpuFrom = CpuSeconds();
                readingsFrom = readings();
                replots = charts.iPlotVoltage()->ReplotCount() + large->Chart().ReplotCount();
                scrolls = charts.iPlotVoltage()->ScrollCount() + large->Chart().ScrollCount();
            });
            QTimer::singleShot(kSettleMs + seconds * 1000, large, [&, large] {
                cpuTo = CpuSeconds();
                readingsTo = readings();
                CALLGRIND_TOGGLE_COLLECT;
                CALLGRIND_DUMP_STATS_AT("measured stretch");
                replots =
                    charts.iPlotVoltage()->ReplotCount() + large->Chart().ReplotCount() - replots;
                scrolls =
                    charts.iPlotVoltage()->ScrollCount() + large->Chart().ScrollCount() - scrolls;
                points = large->Chart().Model().Points(0).Size();
                if (!screens.empty()) {
                    for (const char* button :
                         {"sbVerMarker", "sbHorMarker", "sbXYMarker", "sbLimit"})
                        large->Button(button)->click();
                    QCoreApplication::processEvents();
                    Grab(large, screens, "large-voltage-chart.png");
                    // The printout as the PDF a machine without a printer writes.
                    ln::PrintChart(large->Chart(),
                                   {QString(), QString::fromStdString(
                                                   screens + "/large-voltage-chart-print.pdf")},
                                   QStringLiteral("Untitled"));
                }
                large->reject();
            });
            charts.iPlotVoltageDblClick();
            Grab(&windows.Main(), screens, "front-panel.png");
            if (!screens.empty()) {
                ln::SweepSettings sweep{0, 10, 2, 1};
                GrabModal(
                    charts.ScanVoltage(), [&] { charts.sbChartOptionClick(sweep); }, screens,
                    "sweep-preview.png");
                const std::vector<ln::ProgramStepPlan> steps = {
                    {5, 1, 20, 0}, {12, 2.5, 0.5, 1}, {8, 4, 15, 0}, {3, 0.5, 25, 0}};
                GrabModal(
                    charts.ProgramChart(), [&] { charts.sbChartProgramClick(steps); }, screens,
                    "program-preview.png");
            }
            app.quit();
        });
        app.exec();
    }
    const long peakKb = PeakResidentKb();
    close(consoleFds[1]);
    Stop(sim);
    Stop(xvfb);
    fs::current_path("/");
    fs::remove_all(work);

    std::printf("front panel with charts polling the simulated supply (%d s after %d s, %s)\n",
                seconds, openAfter, std::getenv("DISPLAY") != nullptr ? "X display" : "offscreen");
    std::printf("  CPU, both strip charts and the large chart live  %.2f %% of one core"
                "  (goal < 1 %%)\n",
                100.0 * (cpuTo - cpuFrom) / seconds);
    std::printf("  peak resident memory                              %.1f MB  (goal < 60 MB)\n",
                peakKb / 1024.0);
    std::printf("  points in the large chart at the end              %zu\n", points);
    std::printf("  readings in the measured stretch                  %zu\n",
                readingsTo - readingsFrom);
    std::printf("  of them drawn by the voltage strip and large chart %zu replots, %zu scrolls\n",
                replots, scrolls);
    return 0;
}

// ln4300-sim: a simulated supply on a pseudo-terminal, for users without one on
// the bench, for the demo and for end-to-end tests.
#include "common/VersionText.h"
#include "sim/CommandLine.h"
#include "sim/ConsoleCommands.h"
#include "sim/SupplySimulator.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

using namespace ln::sim;

namespace {

// Reads standard input line by line without blocking the signal handling.
class LineReader {
public:
    // false at end of input.
    bool ReadAvailable(std::vector<std::string>& lines) {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0)
            return errno == EINTR || errno == EAGAIN;
        if (got == 0)
            return false;
        pending_.append(buffer, static_cast<std::size_t>(got));
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            lines.push_back(pending_.substr(0, end));
            pending_.erase(0, end + 1);
        }
        // A line without an end that long is not a command; drop it.
        if (pending_.size() > 4096)
            pending_.clear();
        return true;
    }

private:
    std::string pending_;
};

int Serve(SupplySimulator& simulator, int signalFd) {
    LineReader input;
    bool inputOpen = true;
    for (;;) {
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, inputOpen ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::perror("ln4300-sim: poll");
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            [[maybe_unused]] const ssize_t got = ::read(signalFd, &info, sizeof info);
            return 0;
        }
        if (inputOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::vector<std::string> lines;
            // Without a terminal or pipe on standard input (started in the
            // background) the simulator keeps serving until a signal.
            inputOpen = input.ReadAvailable(lines);
            for (const auto& line : lines) {
                const ConsoleReply reply = RunConsoleCommand(simulator, line);
                if (!reply.text.empty())
                    std::cout << reply.text << (reply.text.back() == '\n' ? "" : "\n");
                std::cout.flush();
                if (reply.quit)
                    return 0;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "ln4300-sim: " << error.what() << "\n";
        return 2;
    }
    if (line.Help) {
        std::cout << UsageText();
        return 0;
    }
    if (line.Version) {
        std::cout << ln::VersionText("ln4300-sim") << "\n";
        return 0;
    }
    if (line.ListModels) {
        std::cout << ModelListText(ShippedModels());
        return 0;
    }

    // Signals are taken through a descriptor, so they must be blocked in every
    // thread, including the simulator's, which inherits this mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = ::signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("ln4300-sim: signalfd");
        return 1;
    }

    std::shared_ptr<std::ofstream> logFile;
    if (!line.LogPath.empty()) {
        if (line.LogPath != "-") {
            logFile =
                std::make_shared<std::ofstream>(line.LogPath, std::ios::out | std::ios::trunc);
            if (!*logFile) {
                std::cerr << "ln4300-sim: cannot write the log " << line.LogPath << "\n";
                return 1;
            }
            line.Options.Log = [logFile](const std::string& text) {
                *logFile << text << std::endl;
            };
        } else {
            line.Options.Log = [](const std::string& text) { std::cerr << text << std::endl; };
        }
    }

    std::unique_ptr<SupplySimulator> simulator;
    try {
        simulator = SupplySimulator::Open(line.Options);
    } catch (const std::exception& error) {
        std::cerr << "ln4300-sim: " << error.what() << "\n";
        return 1;
    }
    std::cout << simulator->SlavePath() << std::endl;
    if (!simulator->LinkPath().empty())
        std::cerr << "ln4300-sim: " << simulator->LinkPath() << " -> " << simulator->SlavePath()
                  << "\n";

    const int status = Serve(*simulator, signalFd);
    simulator->Stop();
    ::close(signalFd);
    return status;
}

// Starting and ending the programs a benchmark measures (the simulator, the
// desktop program, Xvfb), with a standard stream redirected where it asks.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ln::bench {

struct Redirect {
    int stdinFd = -1;
    int stdoutFd = -1;
    int stderrFd = -1;
};

// The process id, or -1 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& args, Redirect redirect = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::pair<int, int> streams[] = {{redirect.stdinFd, STDIN_FILENO},
                                           {redirect.stdoutFd, STDOUT_FILENO},
                                           {redirect.stderrFd, STDERR_FILENO}};
    for (const auto& [from, to] : streams)
        if (from >= 0)
            posix_spawn_file_actions_adddup2(&actions, from, to);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks the process to end and waits until it has.
inline void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Starts Xvfb on the first free display from 150 on, waits for its socket and
// points DISPLAY at it; the benchmark then draws as it would on a desktop.
inline pid_t StartXvfb() {
    namespace fs = std::filesystem;
    int n = 150;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        ++n;
    const std::string display = ":" + std::to_string(n);
    const pid_t xvfb =
        Spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    for (int i = 0; i < 50 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    setenv("DISPLAY", display.c_str(), 1);
    return xvfb;
}

} // namespace ln::bench

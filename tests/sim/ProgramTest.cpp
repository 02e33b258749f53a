// ln4300-sim run as a program, the way users and other test suites start it.
#include "FileBytes.h"
#include "PtyClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace ln::test;
using namespace supplylink;

namespace {

// Starts the simulator binary at LN4300_SIM as a child process. Its standard input, output and
// error are connected to pipes, so a test can type commands, read its output line by line and
// collect its exit status. If the test ends while the child is still running, the destructor kills
// it and reaps it.
class SimProcess {
public:
    // stdinFromNull: standard input at end of file, as when started in the background.
    explicit SimProcess(const std::vector<std::string>& args, bool stdinFromNull = false) {
        // The pipes are created close-on-exec, so the executed program does not inherit the unused
        // ends. dup2 clears that flag on descriptors 0, 1 and 2, so the program keeps those three.
        int in[2], out[2], err[2];
        if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
            throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            if (stdinFromNull) {
                // Reads from /dev/null return end of file immediately, which is what a program
                // started in the background sees.
                const int null = ::open("/dev/null", O_RDONLY);
                ::dup2(null, 0);
            } else {
                ::dup2(in[0], 0);
            }
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            // execv needs a null-terminated array of char* whose first entry is the program path,
            // hence the const_cast on strings that are never written.
            std::vector<char*> argv{const_cast<char*>(LN4300_SIM)};
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(LN4300_SIM, argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // The parent has already closed the child's ends of the pipes. That is why a read on out_
        // or err_ returns end of file once the child exits, instead of waiting for ever.
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }

    // Does nothing to the process once Wait has reaped it, so a finished process is never
    // signalled.
    ~SimProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                ::close(fd);
    }

    // One line of standard output, or "" after `wait`.
    std::string ReadLine(Clock::duration wait = 5s) {
        // A complete line already in the buffer is returned first, with its newline removed.
        // Otherwise the loop polls for the time left and appends what arrives. Timeout, a read
        // error and end of file all yield "", and any partial line stays buffered.
        const auto until = Clock::now() + wait;
        for (;;) {
            if (const auto end = outBuffer_.find('\n'); end != std::string::npos) {
                std::string line = outBuffer_.substr(0, end);
                outBuffer_.erase(0, end + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return {};
            char buffer[256];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0)
                return {};
            outBuffer_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // The newline makes the simulator see a complete command. Because ASSERT_EQ is used, a short
    // write fails the test and leaves this function at once.
    void Type(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(::write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    void Signal(int signal) { ::kill(pid_, signal); }

    // The exit status, or -1 when it does not end within `wait`.
    int Wait(Clock::duration wait = 5s) {
        const auto until = Clock::now() + wait;
        while (Clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

    // Everything left on standard error or output; call after Wait.
    std::string Stderr() { return Drain(err_); }
    // Text that ReadLine read but has not yet returned comes before the rest of the stream.
    std::string Stdout() { return outBuffer_ + Drain(out_); }

private:
    // These reads block until every writer has closed the pipe, which is why the callers use this
    // only after the child has ended.
    static std::string Drain(int fd) {
        std::string text;
        char buffer[512];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

    // Remains -1 until fork succeeds, so the destructor never signals an invalid pid.
    pid_t pid_ = -1;
    bool exited_ = false;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string outBuffer_;
};

// readlink does not add a terminator, so the returned length bounds the string. A path that is not
// a symbolic link gives "", and targets longer than 256 bytes are cut off.
std::string LinkTarget(const std::string& path) {
    char target[256];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Runs once for SIGTERM and once for SIGINT. The first line on standard output must be the slave
// terminal path, and the link file must exist. Commands typed on standard input are answered "ok"
// or with a line starting "error:". After the signal the exit status is 0, the link is gone and
// the log holds both the received and the sent frames.
TEST(SimProgram, ServesOnTheLinkTakesCommandsAndEndsCleanlyOnEachSignal) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ScratchFolder dir;
        const std::string link = dir.File("COM1"), log = dir.File("traffic.log");
        SimProcess sim({"--model", "4310H", "--link", link, "--log", log, "--pc-control"});
        const std::string slave = sim.ReadLine();
        // rfind with a start position of 0 matches only at the beginning, so this checks for a
        // prefix.
        ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
        ASSERT_TRUE(dir.Has("COM1"));

        {
            // The inner scope closes the terminal before the signal is sent, so the simulator
            // shuts down with no client attached.
            PtyClient line(link);
            EXPECT_EQ(DecodeFrame(line.Exchange(BuildQuery(0, cmdReadModel))).model.PowerType,
                      "4310H");
            sim.Type("load 5");
            EXPECT_EQ(sim.ReadLine(), "ok");
            sim.Type("status");
            EXPECT_NE(sim.ReadLine().find("load 5.0"), std::string::npos);
            sim.Type("nonsense");
            EXPECT_EQ(sim.ReadLine().rfind("error:", 0), 0u);
        }

        sim.Signal(signal);
        EXPECT_EQ(sim.Wait(), 0);
        EXPECT_FALSE(dir.Has("COM1")) << "the link outlived the simulator";
        const std::string traffic = ReadFile(log);
        EXPECT_NE(traffic.find(" RX AA 00 31"), std::string::npos) << traffic;
        EXPECT_NE(traffic.find(" TX AA 00 31"), std::string::npos) << traffic;
    }
}

TEST(SimProgram, LogsTrafficToStandardErrorOnlyWhenAsked) {
    // Started in the background of a terminal, a simulator that logged every frame
    // to standard error would flood it; only "--log -" sends the log there.
    const struct {
        std::vector<std::string> args;
        bool logged;
    } cases[] = {{{}, false}, {{"--log", "-"}, true}, {{"--log", "-", "--no-log"}, false}};
    for (const auto& c : cases) {
        // Labels each case with its last argument, or "no option" when it has none.
        SCOPED_TRACE(c.args.empty() ? std::string("no option") : c.args.back());
        SimProcess sim(c.args);
        const std::string slave = sim.ReadLine();
        ASSERT_FALSE(slave.empty());
        {
            PtyClient line(slave);
            EXPECT_EQ(line.Exchange(BuildQuery(0, cmdReadStatus))[2], cmdReadStatus);
        }
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(), 0);
        const std::string errors = sim.Stderr();
        // When logging is off, standard error must be completely empty, not merely free of frame
        // lines.
        EXPECT_EQ(errors.find(" RX AA 00 26") != std::string::npos, c.logged) << errors;
        if (!c.logged) {
            EXPECT_EQ(errors, "");
        }
    }
}

// A second simulator given the same path with a "/./" in it must exit with status 1 and a message.
// The first simulator's link must still point at its own terminal and keep answering. Once the
// first has exited, a third may claim the path.
TEST(SimProgram, RefusesALinkAnotherRunningSimulatorServes) {
    ScratchFolder dir;
    const std::string link = dir.File("COM1");
    SimProcess first({"--no-log", "--link", link});
    const std::string firstSlave = first.ReadLine();
    // The same file under another spelling is the same link.
    SimProcess second({"--no-log", "--link", dir.Path() + "/./COM1"});
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.Stderr().find("is in use by another running simulator"), std::string::npos);
    // The refused simulator left the first one's link alone, and it still serves.
    EXPECT_EQ(LinkTarget(link), firstSlave);
    {
        PtyClient line(link);
        EXPECT_EQ(line.Exchange(BuildQuery(0, cmdReadModel))[2], cmdReadModel);
    }
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_FALSE(dir.Has("COM1"));

    // Once the first has gone, the path is free again.
    SimProcess third({"--no-log", "--link", link});
    const std::string thirdSlave = third.ReadLine();
    EXPECT_EQ(LinkTarget(link), thirdSlave);
}

// With standard input at end of file the process must still be running after 300 ms, and only
// SIGTERM ends it. With standard input open, typing "quit" ends it with status 0.
TEST(SimProgram, KeepsServingWithStandardInputClosedAndQuitsOnRequest) {
    {
        SimProcess sim({"--no-log"}, true);
        const std::string slave = sim.ReadLine();
        ASSERT_FALSE(slave.empty());
        PtyClient line(slave);
        EXPECT_EQ(line.Exchange(BuildQuery(0, cmdReadStatus))[2], cmdReadStatus);
        EXPECT_EQ(sim.Wait(300ms), -1) << "ended at the end of standard input";
        sim.Signal(SIGTERM);
        EXPECT_EQ(sim.Wait(), 0);
    }
    SimProcess sim({"--no-log"});
    ASSERT_FALSE(sim.ReadLine().empty());
    sim.Type("quit");
    EXPECT_EQ(sim.Wait(), 0);
}

TEST(SimProgram, RefusesBadArgumentsWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Argument errors exit with status 2 and name the offending option. An unknown model exits
    // with status 1, and its message lists the known models, starting with 4301.
    const Case cases[] = {
        {{"--address", "300"}, 2, "--address"},
        {{"--bogus"}, 2, "unknown option"},
        {{"--model", "NOPE"}, 1, "4301"}, // names the models there are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        SimProcess sim(c.args);
        EXPECT_EQ(sim.Wait(), c.status);
        EXPECT_NE(sim.Stderr().find(c.message), std::string::npos);
    }
}

// Help goes to standard output with status 0. The model list prints its first line starting with
// the default model.
TEST(SimProgram, HelpAndModelList) {
    SimProcess help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    const std::string text = help.Stdout();
    EXPECT_NE(text.find("0xC0"), std::string::npos) << text;

    SimProcess list({"--list-models"});
    EXPECT_EQ(list.ReadLine().rfind("4301", 0), 0u);
    EXPECT_EQ(list.Wait(), 0);
}

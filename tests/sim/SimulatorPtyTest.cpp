// The simulator seen from the program's side of the terminal.
#include "FileBytes.h"
#include "PtyClient.h"

#include "sim/ConsoleCommands.h"
#include "sim/SupplySimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace ln::sim;
using namespace supplylink;
using namespace ln::test;

namespace {

class LogLines {
public:
    LogSink Sink() {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool Contains(const std::string& text) const {
        for (const auto& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct Rig {
    LogLines log;
    std::unique_ptr<SupplySimulator> sim;
    std::unique_ptr<PtyClient> client;

    explicit Rig(std::function<void(SimulatorOptions&)> adjust = {}) {
        SimulatorOptions options;
        options.Log = log.Sink();
        options.StartUnderPcControl = true;
        if (adjust)
            adjust(options);
        sim = SupplySimulator::Open(options);
        client = std::make_unique<PtyClient>(sim->SlavePath());
    }
};

std::uint8_t Result(const Frame& reply) {
    EXPECT_EQ(reply[2], rplCtrlResult);
    return reply[3];
}

} // namespace

TEST(SimulatorLine, AnswersEachCommandWithOneFrame) {
    Rig rig([](SimulatorOptions& o) {
        o.Model = "4303A";
        o.StartUnderPcControl = false;
        o.Address = 2;
    });
    PtyClient& line = *rig.client;

    const ModelFields model = DecodeFrame(line.Exchange(BuildQuery(2, cmdReadModel))).model;
    EXPECT_EQ(model.PowerType, "4303A");
    EXPECT_EQ(model.Version, "10");

    Frame corrupted = BuildQuery(2, cmdReadStatus);
    corrupted[25] ^= 0x55;
    struct Step {
        Frame frame;
        std::uint8_t result;
    };
    const Step steps[] = {
        {BuildByteCommand(2, cmdOutputState, 1), resErrorInefficacyCommand},
        {BuildByteCommand(2, cmdCtrlMode, 1), resOperationCorrect},
        {BuildValueCommand(2, cmdVoltageMax, 20), resOperationCorrect},
        {BuildValueCommand(2, cmdVoltagePreset, 25), resErrorParam},
        {BuildValueCommand(2, cmdVoltagePreset, 12), resOperationCorrect},
        {BuildValueCommand(2, cmdCurrentPreset, 0.5), resOperationCorrect},
        {BuildByteCommand(2, cmdLocalKey, 1), resOperationCorrect},
        {BuildByteCommand(2, cmdOutputState, 1), resOperationCorrect},
        {BuildQuery(2, 0x55), resErrorCommand},
        {corrupted, resCheckError},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(DescribeCommand(step.frame));
        EXPECT_EQ(Result(line.Exchange(step.frame)), step.result);
    }

    std::this_thread::sleep_for(500ms);
    const Frame status = line.Exchange(BuildQuery(2, cmdReadStatus));
    ASSERT_TRUE(IsValidFrame(status.data(), status.size()));
    EXPECT_EQ(status[1], 2);
    const StatusFields s = DecodeFrame(status).status;
    // 12 V into the default 10 ohm would draw 1.2 A: held at 0.5 A, 5 V.
    EXPECT_EQ(s.State, stateOutputOn | 8 | statePcControl);
    EXPECT_NEAR(s.Voltage, 5.0, 0.01);
    EXPECT_NEAR(s.Current, 0.5, 0.001);
    EXPECT_DOUBLE_EQ(s.VoltageMax, 20);
    EXPECT_DOUBLE_EQ(s.VoltagePreset, 12);
    EXPECT_DOUBLE_EQ(s.CurrentPreset, 0.5);
    EXPECT_EQ(s.LocalKey, 1);

    // Another supply's frame gets no answer at all.
    line.Send(BuildQuery(3, cmdReadStatus));
    EXPECT_FALSE(line.ReadBlock(400ms));
}

TEST(SimulatorLine, LoadChangeSwitchesBetweenCvAndCc) {
    Rig rig([](SimulatorOptions& o) { o.LoadOhms = 100; });
    PtyClient& line = *rig.client;
    for (const Frame& f :
         {BuildValueCommand(0, cmdVoltagePreset, 10), BuildValueCommand(0, cmdCurrentPreset, 1),
          BuildByteCommand(0, cmdOutputState, 1)})
        ASSERT_EQ(Result(line.Exchange(f)), resOperationCorrect);
    std::this_thread::sleep_for(500ms);

    StatusFields s = DecodeFrame(line.Exchange(BuildQuery(0, cmdReadStatus))).status;
    EXPECT_EQ(s.RegModel(), 4);
    EXPECT_NEAR(s.Voltage, 10, 0.01);
    EXPECT_NEAR(s.Current, 0.1, 0.001);

    rig.sim->SetLoad(5);
    std::this_thread::sleep_for(50ms);
    s = DecodeFrame(line.Exchange(BuildQuery(0, cmdReadStatus))).status;
    EXPECT_EQ(s.RegModel(), 8);
    EXPECT_NEAR(s.Current, 1, 0.001);
    EXPECT_NEAR(s.Voltage, 5, 0.01);

    // Turning the output off reads zero at once.
    ASSERT_EQ(Result(line.Exchange(BuildByteCommand(0, cmdOutputState, 0))), resOperationCorrect);
    s = DecodeFrame(line.Exchange(BuildQuery(0, cmdReadStatus))).status;
    EXPECT_EQ(s.State & (stateOutputOn | stateRegulationMask), 0);
    EXPECT_EQ(s.Voltage, 0);
    EXPECT_EQ(s.Current, 0);
}

TEST(SimulatorLine, RepliesAreWholeAndSeparatedBySilence) {
    // The silence the simulator keeps is widened here from its 110 ms: this
    // reader may itself be kept waiting by a busy machine, and a late read
    // joins replies that the line kept apart. When to write is tested on a
    // fake clock elsewhere; this is the real terminal in between.
    Rig rig([](SimulatorOptions& o) { o.Timing.MinSilence = 400ms; });
    PtyClient& line = *rig.client;
    // Three commands at once: the replies must still reach a reader that splits
    // blocks at 100 ms of silence as three separate frames.
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < 3; ++i) {
        const Frame f = BuildQuery(0, cmdReadStatus);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    const auto sent = Clock::now();
    line.SendBytes(burst);
    const auto blocks = line.ReadBlocks(800ms);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_GE(blocks[0].first - sent, 30ms) << "the reply delay";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].bytes.size(), kFrameSize);
        EXPECT_EQ(blocks[i].first, blocks[i].last) << "a reply arrives in one piece";
        if (i > 0) {
            EXPECT_GE(blocks[i].first - blocks[i - 1].last, 110ms);
        }
    }
}

TEST(SimulatorLine, FaultOptionsAsSeenByTheReader) {
    struct Case {
        const char* name;
        std::function<void(SimulatorOptions&)> set;
        // Per status request: the sizes of the blocks that came back before the
        // line fell quiet for half a second.
        std::vector<std::vector<std::size_t>> blocks;
        bool secondReplyValid = true;
    };
    const std::vector<std::size_t> whole = {26};
    const Case cases[] = {
        {"drop every 2nd", [](SimulatorOptions& o) { o.Faults.DropEvery = 2; }, {whole, {}, whole}},
        {"corrupt every 2nd",
         [](SimulatorOptions& o) { o.Faults.CorruptEvery = 2; },
         {whole, whole, whole},
         false},
        {"split every 2nd",
         [](SimulatorOptions& o) {
             o.Faults.SplitEvery = 2;
             // Wider than the 150 ms default, so that a reader the machine keeps
             // waiting still finds the two parts apart.
             o.Faults.SplitPause = 350ms;
         },
         {whole, {13, 13}, whole}},
        {"double every 2nd",
         [](SimulatorOptions& o) { o.Faults.DoubleEvery = 2; },
         {whole, {52}, whole}},
        {"garbage every 2nd",
         [](SimulatorOptions& o) {
             o.Faults.GarbageEvery = 2;
             o.Faults.GarbageBytes = 4;
         },
         {whole, {30}, whole}},
        {"silent after 1",
         [](SimulatorOptions& o) {
             o.Faults.SilentAfter = 1;
             o.Faults.SilentAfterSet = true;
         },
         {whole, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.set);
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            rig.client->Send(BuildQuery(0, cmdReadStatus));
            std::vector<std::size_t> sizes;
            std::vector<std::uint8_t> last;
            for (const Block& b : rig.client->ReadBlocks(500ms)) {
                sizes.push_back(b.bytes.size());
                last = b.bytes;
            }
            EXPECT_EQ(sizes, c.blocks[i]) << "request " << i + 1;
            if (i == 1 && sizes == whole) {
                EXPECT_EQ(IsValidFrame(last.data(), last.size()), c.secondReplyValid);
            }
        }
    }
}

TEST(SimulatorLine, ForcedResultAndFaultsChangedWhileRunning) {
    Rig rig([](SimulatorOptions& o) { o.ForcedResults[cmdReadStatus] = resErrorCommand; });
    PtyClient& line = *rig.client;
    EXPECT_EQ(Result(line.Exchange(BuildQuery(0, cmdReadStatus))), resErrorCommand);
    rig.sim->SetForcedResult(cmdReadStatus, std::nullopt);
    EXPECT_EQ(line.Exchange(BuildQuery(0, cmdReadStatus))[2], cmdReadStatus);

    rig.sim->Silence();
    line.Send(BuildQuery(0, cmdReadStatus));
    EXPECT_FALSE(line.ReadBlock(400ms));
    rig.sim->Unsilence();
    EXPECT_EQ(line.Exchange(BuildQuery(0, cmdReadStatus))[2], cmdReadStatus);

    FaultSettings faults = rig.sim->Faults();
    faults.DoubleEvery = 1;
    rig.sim->SetFaults(faults);
    line.Send(BuildQuery(0, cmdReadModel));
    const auto block = line.ReadBlock();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->bytes.size(), 2 * kFrameSize);

    rig.sim->InjectGarbage(5);
    const auto noise = line.ReadBlock();
    ASSERT_TRUE(noise);
    EXPECT_EQ(noise->bytes.size(), 5u);
}

TEST(SimulatorLine, KeepsServingWhenThePortIsClosedAndReopened) {
    Rig rig;
    EXPECT_EQ(rig.client->Exchange(BuildQuery(0, cmdReadModel))[2], cmdReadModel);
    // Close with a reply still due: it must not wait for the next opener.
    rig.client->Send(BuildQuery(0, cmdReadStatus));
    rig.client->Close();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(rig.sim->Snapshot().HungUp);

    for (int round = 0; round < 2; ++round) {
        PtyClient again(rig.sim->SlavePath(), /*flush=*/false);
        EXPECT_FALSE(again.ReadBlock(200ms)) << "a stale reply reached the new opener";
        EXPECT_EQ(again.Exchange(BuildQuery(0, cmdReadStatus))[2], cmdReadStatus);
    }
    EXPECT_TRUE(rig.log.Contains("port closed by the other side"));
    EXPECT_TRUE(rig.log.Contains("port reopened"));
}

TEST(SimulatorLine, TrafficLogShowsBothDirectionsWithTimes) {
    Rig rig;
    rig.client->Exchange(BuildValueCommand(0, cmdVoltagePreset, 12.345));
    rig.client->Send(BuildQuery(0, cmdReadStatus));
    rig.client->ReadBlock();
    rig.sim->Stop();

    const auto lines = rig.log.Lines();
    const auto find = [&](const std::string& text) -> std::string {
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos)
                return line;
        ADD_FAILURE() << "no log line with " << text;
        return {};
    };
    const std::string rx = find(" RX AA 00 23 39 30 00 00");
    EXPECT_NE(rx.find("| address 0: voltage preset 12.345 V"), std::string::npos) << rx;
    EXPECT_NE(find(" TX AA 00 12 80").find("| result 0x80 Operation Correct"), std::string::npos);
    EXPECT_NE(find(" TX AA 00 26").find("set 12.345 V"), std::string::npos);
    // "<ms> RX ...": the milliseconds since start lead each line and never go back.
    long previous = -1;
    for (const auto& line : lines) {
        const long ms = std::strtol(line.c_str(), nullptr, 10);
        EXPECT_GE(ms, previous) << line;
        previous = ms;
    }
}

TEST(SimulatorLifecycle, LinkIsCreatedReplacedAndRemoved) {
    const ScratchFolder dir;
    const std::string link = dir.File("COM1");
    ASSERT_EQ(::symlink("/nonexistent/stale", link.c_str()), 0);
    {
        SimulatorOptions options;
        options.LinkPath = link;
        auto sim = SupplySimulator::Open(options);
        std::vector<char> target(256);
        const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(target.data(), static_cast<std::size_t>(n)), sim->SlavePath());
        PtyClient client(link);
        EXPECT_EQ(client.Exchange(BuildQuery(0, cmdReadModel))[2], cmdReadModel);
        sim->Stop();
        EXPECT_FALSE(dir.Has("COM1"));
        sim->Stop(); // idempotent
    }
    // A file that is not a link is never overwritten.
    { std::ofstream(link) << "precious"; }
    SimulatorOptions options;
    options.LinkPath = link;
    EXPECT_THROW(SupplySimulator::Open(options), SimulatorError);
    EXPECT_TRUE(dir.Has("COM1"));
}

TEST(SimulatorLifecycle, BadOptionsAreRefused) {
    const std::vector<std::function<void(SimulatorOptions&)>> cases = {
        [](SimulatorOptions& o) { o.Model = "9999X"; },
        [](SimulatorOptions& o) { o.Version = "123"; },
        [](SimulatorOptions& o) { o.LoadOhms = -1; },
        [](SimulatorOptions& o) { o.Timing.Baud = 0; },
    };
    for (const auto& adjust : cases) {
        SimulatorOptions options;
        adjust(options);
        EXPECT_THROW(SupplySimulator::Open(options), SimulatorError);
    }
    auto sim = SupplySimulator::Open({});
    EXPECT_THROW(sim->SetLoad(-2), SimulatorError);
    EXPECT_EQ(sim->Model().Name, "4301");
}

TEST(SimulatorConsole, CommandsChangeTheRunningSupply) {
    auto sim = SupplySimulator::Open({});
    struct Case {
        const char* command;
        bool ok;
    };
    const Case cases[] = {
        {"load 4.5", true},
        {"load open", true},
        {"load -1", false},
        {"noise 2", true},
        {"hot on", true},
        {"pc on", true},
        {"drop 3", true},
        {"corrupt 4", true},
        {"split 5 250", true},
        {"double 6", true},
        {"garbage-every 7 2", true},
        {"silent 500", true},
        {"silent off", true},
        {"force 0x23 0xA0", true},
        {"force 0x23 off", true},
        {"garbage 3", true},
        {"drop", false},
        {"drop x", false},
        {"frobnicate", false},
        {"hot maybe", false},
    };
    for (const Case& c : cases) {
        const ConsoleReply reply = RunConsoleCommand(*sim, c.command);
        EXPECT_EQ(reply.text.rfind("error:", 0) != 0, c.ok) << c.command << ": " << reply.text;
        EXPECT_FALSE(reply.quit);
    }
    const FaultSettings faults = sim->Faults();
    EXPECT_EQ(faults.DropEvery, 3u);
    EXPECT_EQ(faults.CorruptEvery, 4u);
    EXPECT_EQ(faults.SplitEvery, 5u);
    EXPECT_EQ(faults.SplitPause, 250ms);
    EXPECT_EQ(faults.DoubleEvery, 6u);
    EXPECT_EQ(faults.GarbageEvery, 7u);
    EXPECT_EQ(faults.GarbageBytes, 2u);
    const SimulatorSnapshot snap = sim->Snapshot();
    EXPECT_TRUE(std::isinf(snap.LoadOhms));
    EXPECT_TRUE(snap.Hot);
    EXPECT_TRUE(snap.Settings.PcControl);
    EXPECT_FALSE(snap.Silent);
    EXPECT_NE(RunConsoleCommand(*sim, "status").text.find("PC control"), std::string::npos);
    EXPECT_TRUE(RunConsoleCommand(*sim, "quit").quit);
}

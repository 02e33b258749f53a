// The front panel's logic and the program list without a window, on the
// core's loop, against the simulated supply through the real library: the
// same three-step run as the window's end-to-end test, with the same figures.
#include "panel/HeadlessPanel.h"
#include "ThreeStepProgram.h"
#include "core/Loop.h"
#include "core/SupplyLinkClient.h"
#include "sim/SupplySimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

namespace ln {
namespace {

using namespace std::chrono_literals;
using Clock = core::Loop::Clock;

// The traffic log's lines, written from the simulator's thread.
class TrafficLines {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class HeadlessPanelTest : public ::testing::Test {
protected:
    HeadlessPanelTest() {
        sim::SimulatorOptions options;
        options.Model = "4305A";
        options.StartUnderPcControl = true;
        options.Log = [this](const std::string& line) { traffic.Add(line); };
        sim = sim::SupplySimulator::Open(options);
        // COM1 is the simulator; the others are hidden so no real port is touched.
        for (int port = 1; port <= 10; ++port)
            ::setenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str(),
                     port == 1 ? sim->SlavePath().c_str() : "", 1);
        link = std::make_unique<core::SupplyLinkClient>(
            [this](const std::string& text) { messages.push_back(text); });
        loop.WatchReadable(link->EventFd(), [this] { link->Dispatch(); });
        panel = std::make_unique<HeadlessPanel>(loop, *link);
        panel->OnMessage = [this](const std::string& text) { messages.push_back(text); };
    }
    ~HeadlessPanelTest() override {
        panel.reset();
        link.reset();
        sim.reset();
        for (int port = 1; port <= 10; ++port)
            ::unsetenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str());
    }
    bool Await(const std::function<bool()>& done, Clock::duration limit) {
        return loop.RunUntil(done, Clock::now() + limit);
    }

    TrafficLines traffic;
    std::vector<std::string> messages;
    std::unique_ptr<sim::SupplySimulator> sim;
    core::Loop loop;
    std::unique_ptr<core::SupplyLinkClient> link;
    std::unique_ptr<HeadlessPanel> panel;
};

TEST_F(HeadlessPanelTest, ThreeStepProgramRunsToItsEndAndTheSupplyFollows) {
    panel->Start(TConfigRecord{});
    PanelModel& model = panel->Model();
    ASSERT_TRUE(Await([&] { return model.SwitchOn(SwitchId::Ctrl); }, 8s))
        << (messages.empty() ? "" : messages[0]);
    EXPECT_EQ(model.ModelName, "4305A");

    panel->ProgramSteps = test::ThreeStepProgram();
    ProgramList& program = panel->Program();
    program.Rebuild();
    program.sbRunProgramClick();
    ASSERT_TRUE(program.Running());
    EXPECT_FALSE(panel->FrontPanelEnabled()) << "the run locks the front panel";

    // Steps at 1 s, 2 s and 4 s; the run ends at 5 s.
    EXPECT_TRUE(Await([&] { return !program.Running(); }, 9s));
    EXPECT_TRUE(panel->FrontPanelEnabled());
    loop.RunUntil([] { return false; }, Clock::now() + 800ms);
    EXPECT_NEAR(model.Displays().PresetV, 2.5, 1e-9);
    EXPECT_NEAR(model.Displays().PresetA, 1.5, 1e-9);

    test::ExpectThreeStepProgramOnLine(traffic.Lines());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
} // namespace ln

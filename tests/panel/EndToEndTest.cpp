// The front panel against the simulated supply on a pseudo-terminal, through the
// real link library: what goes over the line and what the panel then shows.
#include "SimulatedPanelFixture.h"
#include "panel/MainWindow.h"
#include "panel/widgets/SupplyKnob.h"
#include "panel/widgets/ToggleSwitch.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ln {
namespace {

struct LineFrame {
    long timeMs;
    std::string direction; // "RX": received by the supply, "TX": sent by it
    int code;
};

std::vector<LineFrame> ReadTraffic(const std::string& path) {
    std::vector<LineFrame> frames;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        LineFrame f{};
        std::string start, address, code;
        if (!(fields >> f.timeMs >> f.direction >> start >> address >> code) || start != "AA")
            continue;
        f.code = std::stoi(code, nullptr, 16);
        frames.push_back(f);
    }
    return frames;
}

std::vector<LineFrame> Requests(const std::vector<LineFrame>& frames, int code) {
    std::vector<LineFrame> out;
    for (const LineFrame& f : frames)
        if (f.direction == "RX" && f.code == code)
            out.push_back(f);
    return out;
}

class EndToEnd : public test::SimulatedPanelTest {};

TEST_F(EndToEnd, RecognisesTheSupplyPollsItAndFollowsAKnobStep) {
    window = std::make_unique<TFormMain>();
    ASSERT_EQ(window->CreationStoppedAt(), 0) << (messages.empty() ? "" : messages[0]);

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->StatusPanel(StatusPanelId::Model)->text() ==
                   " Model 4305A DC Power Supply";
        },
        8000));
    QTest::qWait(1500);
    EXPECT_EQ(window->StatusPanel(StatusPanelId::Comm)->text(), "Communication Successful");

    const auto frames = ReadTraffic(traffic_);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().direction, "RX");
    EXPECT_EQ(frames.front().code, 0x31) << "the first frame on the line asks for the model";
    const auto polls = Requests(frames, 0x26);
    ASSERT_GE(polls.size(), 4u);
    const double period =
        double(polls.back().timeMs - polls.front().timeMs) / double(polls.size() - 1);
    EXPECT_GT(period, 150.0);
    EXPECT_LT(period, 350.0);

    ASSERT_TRUE(window->SwitchCtrl()->isOn()) << "the simulator starts under PC control";
    QTest::keyClick(window->KnobVoltage(), Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->Model().Runner().PollStatus() &&
                   Requests(ReadTraffic(traffic_), 0x23).size() >= 2;
        },
        5000));
    // Twice by design (the window tests count the calls); a reply that a busy
    // machine delays past the line's spacing has its step sent once more, which
    // is the runner's retry and no fault, so the line may carry a third.
    const std::size_t setPoints = Requests(ReadTraffic(traffic_), 0x23).size();
    EXPECT_GE(setPoints, 2u) << "the set-point goes out twice";
    EXPECT_LE(setPoints, 3u) << "the set-point goes out twice";
    // The supply's next status puts its set-point on the display and the knob.
    QTest::qWait(600);
    EXPECT_NEAR(window->Model().Displays().PresetV, 0.1, 1e-9);
    EXPECT_NEAR(window->KnobVoltage()->position(), 0.1, 1e-9);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
} // namespace ln

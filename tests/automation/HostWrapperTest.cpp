// The desktop program's wrapper around the loaded library: calls, failures as
// exceptions, events through Qt's event loop, the control's messages through
// the host's handler.
#include "MappedPty.h"

#include "link/SupplyFrame.h"
#include "linkhost/SupplyLinkProj_TLB.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace std::chrono_literals;
namespace sl = supplylink;

namespace {

// Runs Qt's loop until done() holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int milliseconds = 5000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class HostWrapper : public ::testing::Test {
protected:
    void SetUp() override {
        link_.OnReceiveData = [this] { ++reports_; };
        link_.SetCommPort(1);
        link_.SetCommStart();
    }

    void Reply(const sl::Frame& frame) {
        const int before = reports_;
        supply_.Write(frame.data(), frame.size());
        ASSERT_TRUE(RunUntil([&] { return reports_ > before; }));
    }

    ln::test::MappedPty supply_{1};
    std::vector<std::string> messages_;
    ln::linkhost::TSupplyLinkX link_{
        [this](const std::string& text) { messages_.push_back(text); }};
    int reports_ = 0;
};

TEST_F(HostWrapper, RepliesArriveThroughTheEventLoop) {
    link_.SetPowerReadOutputData();
    ASSERT_EQ(supply_.Read(sl::kFrameSize, 1000ms).size(), sl::kFrameSize);
    sl::StatusFields status;
    status.Voltage = 12.5;
    status.CurrentPreset = 1.25;
    status.State = sl::stateOutputOn;
    status.LocalKey = 0xFF;
    Reply(sl::BuildStatusReply(0, status));
    EXPECT_EQ(link_.GetPowerNewDataFlag(), sl::cmdReadStatus);
    double current = -1, currentPreset = -1, voltage = -1, voltagePreset = -1, voltageMax = -1;
    std::int32_t outState = -1, outModel = 77, ctrlModel = -1, highTemp = -1, localKey = 0,
                 regModel = -1;
    link_.GetPowerDatas(current, currentPreset, voltage, voltagePreset, voltageMax, outState,
                        outModel, ctrlModel, highTemp, localKey, regModel);
    EXPECT_EQ(voltage, 12.5);
    EXPECT_EQ(currentPreset, 1.25);
    EXPECT_EQ(outState, 1);
    EXPECT_EQ(outModel, 77);
    EXPECT_EQ(localKey, -1);
    EXPECT_EQ(link_.GetPowerLocalKey(), 0xFF);

    const std::string model("43\0"
                            "01",
                            5);
    Reply(sl::BuildModelReply(0, model, "10"));
    EXPECT_EQ(link_.GetPowerModel(), model);
    EXPECT_EQ(link_.GetPowerVersion(), "10");
    EXPECT_EQ(link_.GetPowerBarCode(), "");
}

TEST_F(HostWrapper, FailuresBecomeExceptionsWithTheControlsText) {
    try {
        link_.SetPowerStepCount(-1);
        FAIL() << "a negative count was accepted";
    } catch (const ln::SupplyLinkError& error) {
        EXPECT_NE(std::string(error.what()).find("negative"), std::string::npos) << error.what();
    }
    EXPECT_THROW(link_.SetPowerVoltagePreset(0, 1.0), ln::SupplyLinkError); // empty list
}

TEST_F(HostWrapper, AHandlersErrorIsShownNotThrownIntoTheLibrary) {
    link_.OnReceiveData = [this] {
        ++reports_;
        link_.SetPowerStepCount(-2);
    };
    Reply(sl::BuildResultReply(0, sl::resOperationCorrect));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("-2"), std::string::npos) << messages_[0];
}

TEST(HostWrapperSearch, FruitlessSearchShowsTheMessageAndReportsLoss) {
    for (int port = 1; port <= 10; ++port)
        ::setenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str(), "", 1);
    std::vector<std::string> messages;
    std::vector<std::int32_t> kinds;
    std::vector<std::int32_t> flags;
    std::vector<ln::ISupplyLinkHost::PortFinding> findings;
    {
        ln::linkhost::TSupplyLinkX link([&](const std::string& text, std::int32_t kind) {
            messages.push_back(text);
            kinds.push_back(kind);
        });
        link.OnReceiveData = [&] { flags.push_back(link.GetPowerNewDataFlag()); };
        link.SetPowerIsSingle(2);
        link.SetPowerAddress(0);
        EXPECT_TRUE(RunUntil([&] { return !messages.empty(); }, 8000));
        findings = link.GetPortFindings();
    }
    for (int port = 1; port <= 10; ++port)
        ::unsetenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str());
    ASSERT_EQ(messages, std::vector<std::string>{"No device was found!"});
    EXPECT_EQ(kinds, std::vector<std::int32_t>{SUPPLYLINK_ERROR_NO_DEVICE});
    EXPECT_EQ(flags, std::vector<std::int32_t>{-1});
    // Why, port by port: every port was tried and none is there.
    ASSERT_EQ(findings.size(), 10u);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(findings[i].port, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(findings[i].kind, SUPPLYLINK_ERROR_PORT_NOT_FOUND);
        EXPECT_EQ(findings[i].device, "");
    }
}

TEST(HostWrapperSearch, TheControlGoesOnWhileItsMessageIsOpen) {
    for (int port = 1; port <= 10; ++port)
        ::setenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str(), "", 1);
    std::vector<std::int32_t> flags;
    int boxes = 0;
    bool secondGiveUpSeenInsideTheBox = false;
    {
        std::function<void()> restart;
        // Like a modal box nobody answers: a nested loop that runs while the
        // host, from its timer, searches again (an unplugged supply).
        ln::linkhost::TSupplyLinkX link([&](const std::string&) {
            ++boxes;
            restart();
            secondGiveUpSeenInsideTheBox = RunUntil([&] { return flags.size() >= 2; }, 6000);
        });
        restart = [&] {
            link.SetPowerIsSingle(2);
            link.SetPowerAddress(0);
        };
        link.OnReceiveData = [&] { flags.push_back(link.GetPowerNewDataFlag()); };
        restart();
        EXPECT_TRUE(RunUntil([&] { return boxes > 0 && flags.size() >= 2; }, 12000));
    }
    for (int port = 1; port <= 10; ++port)
        ::unsetenv(("SUPPLYLINK_COM" + std::to_string(port)).c_str());
    EXPECT_TRUE(secondGiveUpSeenInsideTheBox);
    EXPECT_EQ(boxes, 1); // the second give-up of the same outage says nothing
}

TEST(HostWrapperLibrary, IsFoundAndRegistersWithoutThrowing) {
    char folder[] = "/tmp/supplylink-host-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    ::setenv("XDG_DATA_HOME", folder, 1);
    EXPECT_NO_THROW(ln::linkhost::TSupplyLinkX::RegisterLibrary());
    EXPECT_FALSE(ln::linkhost::TSupplyLinkX::LoadedLibraryPath().empty());
    const std::string file = std::string(folder) + "/SupplyLinkProj/SupplyLinkX.reg";
    EXPECT_EQ(::access(file.c_str(), F_OK), 0);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
    ::unsetenv("XDG_DATA_HOME");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

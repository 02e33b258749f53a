// The reading recorder on a polling panel with a fake link: a row per status
// reply, its columns, and the ways a file stops taking rows.
#include "panel/ReadingRecorder.h"

#include "FakeSupplyLink.h"
#include "ManualClock.h"
#include "PanelFakes.h"
#include "SupplyLinkProj/supplylink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ln {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> fields;
    std::stringstream in(row);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

class ReadingRecorderTest : public ::testing::Test {
protected:
    ReadingRecorderTest() : model(view, clock, monotonic), recorder(model, monotonic) {
        char folderName[] = "/tmp/ln-recorder-XXXXXX";
        folder = ::mkdtemp(folderName);
        model.SetLink(&link);
        model.SetPowerTypes({{"4305A", 60, 5, 300, 3}});
        model.IdentifyAtNextTick();
        Tick();
        link.Model = "4305A";
        Reply(0x31);
        link.Status.CtrlModel = 1;
        link.Status.VoltageMax = 60;
        recorder.Failed = [this](const std::string& text) { failures.push_back(text); };
    }
    ~ReadingRecorderTest() override {
        recorder.Stop();
        std::system(("rm -rf " + folder).c_str());
    }
    void Tick() {
        monotonic.Advance(200ms);
        model.TimerReadDataTimer();
    }
    void Reply(std::int32_t code) {
        link.NewDataFlag = code;
        model.LinkReceiveData();
    }
    // One poll tick answered: by a status reply while polling, by a command
    // result while a batch goes out (status presets that move the knobs send
    // them back to the supply).
    void PollOnce() {
        Tick();
        if (model.Runner().PollStatus()) {
            Reply(0x26);
            ++statusReplies;
        } else {
            link.CtrlResult = SUPPLYLINK_RESULT_OPERATION_CORRECT;
            Reply(0x12);
        }
    }

    test::MessageView view;
    test::FixedClock clock;
    test::ManualClock monotonic;
    test::FakeSupplyLink link;
    PanelModel model;
    ReadingRecorder recorder;
    std::string folder;
    std::vector<std::string> failures;
    int statusReplies = 0;
};

TEST_F(ReadingRecorderTest, AMinuteOfPollingGivesOneRowPerStatusReply) {
    const std::string path = folder + "/readings.csv";
    recorder.Start(path);
    link.Status.Voltage = 4.9;
    link.Status.Current = 0.49;
    link.Status.VoltagePreset = 5;
    link.Status.CurrentPreset = 1.5;
    link.Status.OutState = 1;
    link.Status.RegModel = SUPPLYLINK_REGULATION_CV;
    for (int tick = 0; tick < 300; ++tick) {
        PollOnce();
        if (tick == 100) // a tick the supply leaves unanswered gives no row
            Tick();
    }
    EXPECT_GT(statusReplies, 290);
    EXPECT_EQ(recorder.Rows(), statusReplies);

    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(statusReplies + 1));
    EXPECT_EQ(lines[0], kReadingCsvHeader);
    double previous = -1;
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto fields = Fields(lines[k]);
        ASSERT_EQ(fields.size(), 8u) << lines[k];
        const double seconds = std::stod(fields[1]);
        EXPECT_GT(seconds, previous) << lines[k];
        previous = seconds;
    }
    EXPECT_NEAR(previous, 60.2, 1e-9); // 301 ticks of 200 ms, the last one answered
    const auto last = Fields(lines.back());
    EXPECT_EQ(std::vector<std::string>(last.begin() + 2, last.end()),
              (std::vector<std::string>{"4.900", "0.490", "5.000", "1.500", "on", "CV"}));
    // ISO 8601 with milliseconds and the offset: 2026-12-13T17:06:32.123+01:00.
    EXPECT_EQ(last[0].size(), 29u) << last[0];
    EXPECT_EQ(last[0][10], 'T');
    EXPECT_EQ(last[0][19], '.');

    recorder.Stop();
    PollOnce();
    EXPECT_EQ(Lines(path).size(), lines.size()) << "a stopped recording writes nothing";
    // Recording again into the same file goes on below what is there.
    recorder.Start(path);
    PollOnce();
    EXPECT_EQ(Lines(path).size(), lines.size() + 1);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ReadingRecorderTest, RegulationAndOutputColumnsFollowTheStatus) {
    const std::string path = folder + "/modes.csv";
    recorder.Start(path);
    const struct {
        std::int32_t outState, regModel;
        const char *output, *regulation;
    } cases[] = {
        {1, SUPPLYLINK_REGULATION_CV, "on", "CV"},
        {1, SUPPLYLINK_REGULATION_CC, "on", "CC"},
        {1, SUPPLYLINK_REGULATION_UNREGULATED, "on", "UR"},
        {0, 0, "off", ""},
    };
    for (const auto& c : cases) {
        link.Status.OutState = c.outState;
        link.Status.RegModel = c.regModel;
        PollOnce();
        const auto fields = Fields(Lines(path).back() + ",");
        EXPECT_EQ(fields[6], c.output);
        EXPECT_EQ(fields[7], c.regulation) << c.regulation;
    }
}

TEST_F(ReadingRecorderTest, AFileThatCannotBeMadeIsRefusedWithAMessage) {
    // Permissions do not stop root; /proc takes no new files from anybody.
    std::string readOnly = folder + "/locked";
    ::mkdir(readOnly.c_str(), 0555);
    if (::geteuid() == 0)
        readOnly = "/proc";
    for (const std::string& path : {readOnly + "/readings.csv", folder + "/gone/readings.csv"}) {
        try {
            recorder.Start(path);
            ADD_FAILURE() << path << " was accepted";
        } catch (const RecordingError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(recorder.Recording());
        PollOnce();
    }
}

TEST_F(ReadingRecorderTest, ARemovedFolderStopsTheRecordingOnce) {
    const std::string sub = folder + "/session";
    ::mkdir(sub.c_str(), 0755);
    recorder.Start(sub + "/readings.csv");
    PollOnce();
    PollOnce();
    std::system(("rm -rf " + sub).c_str());
    PollOnce();
    PollOnce();
    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("after 2 rows"), std::string::npos) << failures[0];
}

TEST_F(ReadingRecorderTest, AFullDiskStopsTheRecordingAndKeepsWhatWasWritten) {
    const std::string path = folder + "/full.csv";
    link.Status.RegModel = SUPPLYLINK_REGULATION_CV;
    recorder.Start(path);
    PollOnce();
    // A file size limit fails writes as a full disk does.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = static_cast<rlim_t>(info.st_size) + 200;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    for (int tick = 0; tick < 10; ++tick)
        PollOnce();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(recorder.Recording());
    ASSERT_EQ(failures.size(), 1u);
    const auto lines = Lines(path);
    // Header and the rows counted; at most a cut row behind them.
    ASSERT_GE(lines.size(), static_cast<std::size_t>(recorder.Rows() + 1));
    EXPECT_LE(lines.size(), static_cast<std::size_t>(recorder.Rows() + 2));
    EXPECT_GE(recorder.Rows(), 2);
    for (std::int64_t row = 1; row <= recorder.Rows(); ++row)
        EXPECT_EQ(Fields(lines[static_cast<std::size_t>(row)]).size(), 8u)
            << lines[static_cast<std::size_t>(row)];
}

} // namespace
} // namespace ln

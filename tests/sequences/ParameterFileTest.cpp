#include "sequences/ParameterFile.h"

#include "FileBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <tuple>

namespace ln {
namespace {

using test::FileBytes;
using test::ScratchFolder;

constexpr int kWestern = 1252;

FileBytes SixLetterCaptions(FileBytes bytes) {
    for (int k = 1; k <= 10; ++k)
        bytes.Text("Key #" + std::to_string(k % 10));
    return bytes;
}

TParameterSet Decode(const std::string& bytes, const std::string& name = "x.Par") {
    return DecodeParameterFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                               name);
}

TEST(ParameterFileTest, SavingWithNoStepsWritesTheBlockTwoCountsAndTheCaptions) {
    ScratchFolder folder;
    TParameterSet set;
    set.Settings.HotKeyTable[0] = {12.0, 1.5};
    set.Settings.RunTimesMode = kRunTimesCustom;
    set.Settings.RunTimesCount = 3;
    for (int k = 0; k < 10; ++k)
        set.HotKeyCaptions[k] = "Key #" + std::to_string((k + 1) % 10);

    const std::string written = SaveParameterFile(folder.File("empty"), set, kWestern);
    EXPECT_EQ(written, folder.File("empty.Par"));

    FileBytes expected;
    expected.Double(12.0).Double(1.5).Zeros(144 + 32).U8(2).Zeros(3).I32(3);
    expected.I32(0).I32(0);
    const std::string bytes = SixLetterCaptions(expected).Bytes();
    ASSERT_EQ(bytes.size(), 298u);
    EXPECT_EQ(folder.Read("empty.Par"), bytes);
}

TEST(ParameterFileTest, LoadsStepsAndCaptionsAndIgnoresWhatFollows) {
    FileBytes file;
    file.Zeros(160).Double(1.0).Double(10.0).Double(0.5).Double(2.0).U8(1).Zeros(3).I32(7);
    file.I32(2);
    file.Double(5.0).Double(1.0).Double(2.0).U8(0).Zeros(7);
    file.Double(10.0).Double(0.5).Double(0.05).U8(7).Zeros(7); // unit 7 kept as it stands
    file.I32(1);
    file.Double(5.0).Double(1.2).Double(0.8).Double(2.0).Zeros(8).U8(0).Zeros(7); // failed
    file = SixLetterCaptions(file);
    file.Raw("written by a later version");

    const TParameterSet set = Decode(file.Bytes());
    EXPECT_EQ(set.Settings.SweepStart, 1.0);
    EXPECT_EQ(set.Settings.SweepStop, 10.0);
    EXPECT_EQ(set.Settings.SweepDelay, 2.0);
    EXPECT_EQ(set.Settings.RunTimesMode, kRunTimesRepeat);
    EXPECT_EQ(set.Settings.RunTimesCount, 7);
    ASSERT_EQ(set.ProgramSteps.size(), 2u);
    EXPECT_EQ(set.ProgramSteps[1].StepVoltage, 10.0);
    EXPECT_EQ(set.ProgramSteps[1].StepTime, 0.05);
    EXPECT_EQ(set.ProgramSteps[1].StepUnit, 7);
    ASSERT_EQ(set.GoNgSteps.size(), 1u);
    EXPECT_EQ(set.GoNgSteps[0].UpperCurrent, 1.2);
    EXPECT_EQ(set.GoNgSteps[0].LowerCurrent, 0.8);
    EXPECT_EQ(set.GoNgSteps[0].PassFlag, 1); // a failed step loads as not failed
    EXPECT_EQ(set.HotKeyCaptions[0], "Key #1");
    EXPECT_EQ(set.HotKeyCaptions[9], "Key #0");
}

TEST(ParameterFileTest, CountsOfZeroOrLessMeanNoRecords) {
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::size_t, std::size_t>> cases = {
        {0, 2, 0, 2},
        {-5, 1, 0, 1},
        {1, std::numeric_limits<std::int32_t>::min(), 1, 0},
    };
    for (const auto& [n, m, programs, goNgs] : cases) {
        SCOPED_TRACE(n);
        FileBytes file;
        file.Zeros(200).I32(n).Zeros(32 * programs).I32(m).Zeros(48 * goNgs);
        const TParameterSet set = Decode(SixLetterCaptions(file).Bytes());
        EXPECT_EQ(set.ProgramSteps.size(), programs);
        EXPECT_EQ(set.GoNgSteps.size(), goNgs);
    }
}

// Every region of a short file, and counts no file of that size can hold.
TEST(ParameterFileTest, ShortOrOverAnnouncingFilesAreRefusedNamingTheFile) {
    FileBytes whole;
    whole.Zeros(200).I32(2).Zeros(64).I32(1).Zeros(48);
    const std::string good = SixLetterCaptions(whole).Bytes();
    ASSERT_NO_THROW(Decode(good));

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"inside the block", good.substr(0, 150)},
        {"inside the program count", good.substr(0, 202)},
        {"inside the program steps", good.substr(0, 204 + 40)},
        {"before the GO/NG count", good.substr(0, 204 + 64)},
        {"inside the GO/NG steps", good.substr(0, 272 + 47)},
        {"before the captions", good.substr(0, 320)},
        {"inside a caption", good.substr(0, 320 + 9 * 9 + 4)},
        {"without the last terminator", good.substr(0, good.size() - 1)},
        {"program count 2^31-1",
         FileBytes().Zeros(200).I32(std::numeric_limits<std::int32_t>::max()).Zeros(64).Bytes()},
        {"GO/NG count 2^31-1",
         FileBytes().Zeros(200).I32(0).I32(std::numeric_limits<std::int32_t>::max()).Bytes()},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        try {
            Decode(bytes, "/data/bad.Par");
            ADD_FAILURE() << "accepted";
        } catch (const ParameterFileError& e) {
            EXPECT_NE(std::string(e.what()).find("\"/data/bad.Par\""), std::string::npos)
                << e.what();
        }
    }
}

TEST(ParameterFileTest, SaveNameKeepsTheFolderAndTakesTheBaseUpToItsFirstDot) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/data/test", "/data/test.Par"},
        {"/data/test.txt", "/data/test.Par"},
        {"/data/my.test.par", "/data/my.Par"},
        {"AllParam.Par", "AllParam.Par"},
        {"test", "test.Par"},
        {"/da.ta/run", "/da.ta/run.Par"},
        {"sub/dir/x.y.z", "sub/dir/x.Par"},
        {std::string(251, 'a'), std::string(251, 'a') + ".Par"},
        {std::string(255, 'a'), std::string(255, 'a') + ".Par"},
        {"/" + std::string(127, 'a') + "/" + std::string(63, 'b') + "\xC3\xA4", // 193 chars
         "/" + std::string(127, 'a') + "/" + std::string(63, 'b') + "\xC3\xA4.Par"},
    };
    for (const auto& [given, target] : cases) {
        SCOPED_TRACE(given);
        EXPECT_EQ(ParameterFileTarget(given), target);
    }
    EXPECT_THROW(ParameterFileTarget(std::string(256, 'a')), ParameterFileError);
}

TEST(ParameterFileTest, CaptionsTravelInTheWesternCodePage) {
    ScratchFolder folder;
    TParameterSet set;
    set.HotKeyCaptions[3] = "Pr\xC3\xBC"
                            "fung";
    SaveParameterFile(folder.File("cp.Par"), set, kWestern);
    const std::string bytes = folder.Read("cp.Par");
    EXPECT_NE(bytes.find(std::string("\x07\x00Pr\xFC"
                                     "fung\x00",
                                     10)),
              std::string::npos);
    EXPECT_EQ(LoadParameterFile(folder.File("cp.Par"), kWestern).HotKeyCaptions[3],
              set.HotKeyCaptions[3]);
}

TEST(ParameterFileTest, SaveReplacesTheFileWholeOrLeavesTheOldOne) {
    ScratchFolder folder;
    folder.Write("run.Par", "old contents");
    TParameterSet set;
    set.ProgramSteps.resize(3);
    SaveParameterFile(folder.File("run.txt"), set, kWestern);
    EXPECT_EQ(Decode(folder.Read("run.Par")).ProgramSteps.size(), 3u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"run.Par"}));

    // A target that cannot be replaced (here a folder) leaves everything as it was.
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("busy.Par")));
    EXPECT_THROW(SaveParameterFile(folder.File("busy"), set, kWestern), ParameterFileError);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"busy.Par", "run.Par"}));
    EXPECT_THROW(SaveParameterFile(folder.File("missing/run"), set, kWestern), ParameterFileError);
}

TEST(ParameterFileTest, ALargeFileIsSavedInBlocksByteForByte) {
    // Far more than one block of the writer, with steps that differ, so that a
    // lost, doubled or reordered block shows.
    ScratchFolder folder;
    TParameterSet set;
    for (int i = 0; i < 20000; ++i) {
        set.ProgramSteps.push_back({i * 0.5, i * 0.25, 1.0 + i, kStepUnitSec, {}});
        TGoNgStep step;
        step.Preset = i;
        step.UpperCurrent = i + 0.5;
        set.GoNgSteps.push_back(step);
    }
    SaveParameterFile(folder.File("large.Par"), set, kWestern);
    const std::string saved = folder.Read("large.Par");
    const std::string image = EncodeParameterFile(set);
    EXPECT_TRUE(saved == image) << saved.size() << " bytes saved for an image of "
                                << image.size(); // not the megabytes themselves
    const TParameterSet back = LoadParameterFile(folder.File("large.Par"), kWestern);
    ASSERT_EQ(back.ProgramSteps.size(), set.ProgramSteps.size());
    EXPECT_EQ(back.ProgramSteps.back().StepTime, set.ProgramSteps.back().StepTime);
    EXPECT_EQ(back.GoNgSteps.back().UpperCurrent, set.GoNgSteps.back().UpperCurrent);
}

TEST(ParameterFileTest, WhatCannotBeReadIsReportedByName) {
    ScratchFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("folder.Par")));
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"/nonexistent/AllParam.Par",
         "Cannot open file \"/nonexistent/AllParam.Par\". No such file or directory"},
        {folder.File("folder.Par"),
         "Cannot open file \"" + folder.File("folder.Par") + "\". Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            LoadParameterFile(c.name, kWestern);
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const ParameterFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Endless input, or a pipe nobody writes to, is no file: it reads as empty,
    // which is refused at once.
    EXPECT_THROW(LoadParameterFile("/dev/zero", kWestern), ParameterFileError);
    ASSERT_EQ(::mkfifo(folder.File("pipe.Par").c_str(), 0600), 0);
    EXPECT_THROW(LoadParameterFile(folder.File("pipe.Par"), kWestern), ParameterFileError);
}

} // namespace
} // namespace ln

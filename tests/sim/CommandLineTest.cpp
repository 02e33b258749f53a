#include "sim/CommandLine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ln::sim;
using namespace std::chrono_literals;

TEST(CommandLine, DefaultsMatchARealSupplyOnTheDefaultLine) {
    const CommandLine line = ParseCommandLine({});
    EXPECT_TRUE(line.Options.Model.empty());
    EXPECT_EQ(line.Options.Address, 0);
    EXPECT_EQ(line.Options.Timing.Baud, 9600);
    EXPECT_EQ(line.Options.Timing.ReplyDelay, 30ms);
    EXPECT_EQ(line.Options.Timing.MinSilence, 110ms);
    EXPECT_TRUE(line.LogPath.empty()); // no traffic log unless asked for
    EXPECT_FALSE(line.Version);
}

TEST(CommandLine, EveryOptionReachesItsSetting) {
    const CommandLine line = ParseCommandLine({"--model",
                                               "4310H",
                                               "--model-version=V2",
                                               "--address",
                                               "0x10",
                                               "--baud",
                                               "19200",
                                               "--load",
                                               "open",
                                               "--delay",
                                               "12.5",
                                               "--gap=150",
                                               "--slew",
                                               "40",
                                               "--noise",
                                               "3",
                                               "--hot-power",
                                               "off",
                                               "--hot-after",
                                               "4",
                                               "--pc-control",
                                               "--link",
                                               "./COM1",
                                               "--log",
                                               "t.log",
                                               "--seed",
                                               "9",
                                               "--silent-after",
                                               "5",
                                               "--silent-for",
                                               "2000",
                                               "--drop-every",
                                               "3",
                                               "--corrupt-every",
                                               "4",
                                               "--split-every",
                                               "5",
                                               "--split-pause",
                                               "200",
                                               "--double-every",
                                               "6",
                                               "--garbage-every",
                                               "7",
                                               "--garbage-bytes",
                                               "2",
                                               "--force-result",
                                               "0x23=0xA0",
                                               "--force-result",
                                               "38=128"});
    const SimulatorOptions& o = line.Options;
    EXPECT_EQ(o.Model, "4310H");
    EXPECT_EQ(o.Version, "V2");
    EXPECT_EQ(o.Address, 16);
    EXPECT_EQ(o.Timing.Baud, 19200);
    EXPECT_TRUE(std::isinf(o.LoadOhms));
    EXPECT_EQ(o.Timing.ReplyDelay, 12500us);
    EXPECT_EQ(o.Timing.MinSilence, 150ms);
    EXPECT_DOUBLE_EQ(o.Electrical.SlewTimeConstantS, 0.04);
    EXPECT_DOUBLE_EQ(o.Electrical.NoiseCounts, 3);
    EXPECT_LT(o.Electrical.HotPowerW, 0);
    EXPECT_DOUBLE_EQ(o.Electrical.HotAfterS, 4);
    EXPECT_TRUE(o.StartUnderPcControl);
    EXPECT_EQ(o.LinkPath, "./COM1");
    EXPECT_EQ(line.LogPath, "t.log");
    EXPECT_EQ(o.Seed, 9u);
    EXPECT_TRUE(o.Faults.SilentAfterSet);
    EXPECT_EQ(o.Faults.SilentAfter, 5u);
    EXPECT_EQ(o.Faults.SilentFor, 2s);
    EXPECT_EQ(o.Faults.DropEvery, 3u);
    EXPECT_EQ(o.Faults.CorruptEvery, 4u);
    EXPECT_EQ(o.Faults.SplitEvery, 5u);
    EXPECT_EQ(o.Faults.SplitPause, 200ms);
    EXPECT_EQ(o.Faults.DoubleEvery, 6u);
    EXPECT_EQ(o.Faults.GarbageEvery, 7u);
    EXPECT_EQ(o.Faults.GarbageBytes, 2u);
    EXPECT_EQ(o.ForcedResults, (std::map<std::uint8_t, std::uint8_t>{{0x23, 0xA0}, {0x26, 0x80}}));
}

TEST(CommandLine, BadArgumentsAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--address"},
        {"--address", "256"},
        {"--address", "-1"},
        {"--address", "1x"},
        {"--baud", "0"},
        {"--load", "-3"},
        {"--load", "nan"},
        {"--delay", "fast"},
        {"--noise", "inf"},
        {"--force-result", "0x23"},
        {"--force-result", "0x23=300"},
        {"--garbage-bytes", "0"},
        {"--pc-control=1"},
        {"stray"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        EXPECT_THROW(ParseCommandLine(args), UsageError);
    }
}

TEST(CommandLine, UsageErrorsStateTheRangeAsAUserWritesIt) {
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--delay", "fast"}, "--delay must be a number from 0 to 3600000, not 'fast'"},
        {{"--load", "-3"},
         "the load in ohms must be a number from 0 to 1000000000000 or \"open\", not '-3'"},
        {{"--address", "256"}, "--address must be a whole number from 0 to 255, not '256'"},
        {{"--silent-after", "x"}, "--silent-after must be a whole number 0 or more, not 'x'"},
    };
    for (const auto& c : cases) {
        try {
            ParseCommandLine(c.args);
            ADD_FAILURE() << c.args[0] << ": accepted";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(CommandLine, HelpDocumentsTheResultTable) {
    const std::string help = UsageText();
    for (const char* needle : {"0x80", "0x90", "0xA0", "0xB0", "0xC0", "--link", "--drop-every"})
        EXPECT_NE(help.find(needle), std::string::npos) << needle;
}

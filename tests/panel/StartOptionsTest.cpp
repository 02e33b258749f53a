#include "panel/StartOptions.h"

#include <gtest/gtest.h>

using namespace ln;

TEST(StartOptions, TakesItsOwnOptionsAndLeavesQtsAlone) {
    EXPECT_FALSE(ParseStartOptions({}).WorkingFolder);
    EXPECT_EQ(ParseStartOptions({"--workdir", "/w/a"}).WorkingFolder, "/w/a");
    EXPECT_EQ(ParseStartOptions({"--workdir=/w/b", "-style", "fusion"}).WorkingFolder, "/w/b");
    EXPECT_TRUE(ParseStartOptions({"-platform", "offscreen", "--version"}).Version);
    EXPECT_TRUE(ParseStartOptions({"-h"}).Help);

    const std::vector<std::string> refused[] = {
        {"--workdir"}, {"--workdir="}, {"--workdir", ""}, {"--frobnicate"}};
    for (const auto& args : refused) {
        SCOPED_TRACE(args[0]);
        EXPECT_THROW(ParseStartOptions(args), StartUsageError);
    }
}

// The topic tree: where each message goes, and that a name can never add a
// level or a wildcard to it.
#include "bridge/TopicNames.h"

#include <gtest/gtest.h>

namespace ln::mqtt {
namespace {

TEST(TopicNames, TheTreeUnderPrefixAndStation) {
    const TopicNames topics("lab/ln4300", "bench7");
    EXPECT_EQ(topics.Bridge(), "lab/ln4300/bench7/bridge");
    EXPECT_EQ(topics.State("com1"), "lab/ln4300/bench7/com1/state");
    EXPECT_EQ(topics.Info("com1"), "lab/ln4300/bench7/com1/info");
    EXPECT_EQ(topics.Status("com1"), "lab/ln4300/bench7/com1/status");
    EXPECT_EQ(topics.Set("com1"), "lab/ln4300/bench7/com1/set");
    EXPECT_EQ(topics.Result("com1"), "lab/ln4300/bench7/com1/result");
    EXPECT_EQ(topics.SetFilter(), "lab/ln4300/bench7/+/set");
}

TEST(TopicNames, OnlyACommandTopicOfThisStationNamesASupply) {
    const TopicNames topics("ln4300", "bench7");
    const struct {
        const char* topic;
        const char* supply; // nullptr: not a command topic
    } cases[] = {{"ln4300/bench7/left/set", "left"},  {"ln4300/bench7/com10/set", "com10"},
                 {"ln4300/bench7//set", nullptr},     {"ln4300/bench7/set", nullptr},
                 {"ln4300/bench8/left/set", nullptr}, {"ln4300/bench7/left/result", nullptr},
                 {"ln4300/bench7/a/b/set", nullptr},  {"ln4300/bench77/left/set", nullptr}};
    for (const auto& c : cases) {
        const auto supply = topics.SupplyOfSet(c.topic);
        if (c.supply == nullptr)
            EXPECT_FALSE(supply) << c.topic << " -> " << supply.value_or("");
        else
            EXPECT_EQ(supply.value_or("(none)"), c.supply) << c.topic;
    }
}

TEST(TopicNames, LevelAndPrefixChecks) {
    const struct {
        const char* text;
        bool levelOk;
        bool prefixOk;
    } cases[] = {
        {"bench-7.lab", true, true}, {"Prüfplatz 3", true, true}, {"", false, false},
        {"a/b", false, true},        {"a/", false, false},        {"a//b", false, false},
        {"+", false, false},         {"lab/#", false, false},     {"tab\there", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(TopicLevelProblem(c.text).empty(), c.levelOk) << c.text;
        EXPECT_EQ(TopicPrefixProblem(c.text).empty(), c.prefixOk) << c.text;
    }
}

} // namespace
} // namespace ln::mqtt

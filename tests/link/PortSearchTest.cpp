#include "PortSearch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using supplylink::PortSearch;

// Runs the schedule to its give-up with the given ports passing the probe and
// writes one letter per tick: O open, A ask, C close, G give up, followed by the
// port for O.
std::string Schedule(const std::set<int>& present) {
    PortSearch search;
    std::string trace;
    for (int guard = 0; guard < 100; ++guard) {
        const PortSearch::Step step = search.NextTick();
        switch (step.action) {
        case PortSearch::Action::OpenPort:
            trace += "O" + std::to_string(step.port) + " ";
            if (!present.count(step.port))
                search.SkipRestOfPort();
            break;
        case PortSearch::Action::AskModel:
            trace += "A ";
            break;
        case PortSearch::Action::ClosePort:
            trace += "C ";
            break;
        case PortSearch::Action::GiveUp:
            return trace + "G";
        }
    }
    return trace + "(no give-up)";
}

TEST(PortSearchSchedule, AbsentPortsCostOneTickAndTheTickAfterCom10GivesUp) {
    struct Case {
        std::set<int> present;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "O1 O2 O3 O4 O5 O6 O7 O8 O9 O10 G"},
        {{3}, "O1 O2 O3 A A C O4 O5 O6 O7 O8 O9 O10 G"},
        {{1, 10}, "O1 A A C O2 O3 O4 O5 O6 O7 O8 O9 O10 A A C G"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Schedule(c.present), c.expected);
}

TEST(PortSearchSchedule, GivesUpAgainUntilRestarted) {
    PortSearch search;
    for (int tick = 0; tick < PortSearch::kLastTick; ++tick)
        search.NextTick();
    EXPECT_EQ(search.NextTick().action, PortSearch::Action::GiveUp);
    EXPECT_EQ(search.NextTick().action, PortSearch::Action::GiveUp);
    search.Restart();
    const PortSearch::Step first = search.NextTick();
    EXPECT_EQ(first.action, PortSearch::Action::OpenPort);
    EXPECT_EQ(first.port, 1);
}

} // namespace

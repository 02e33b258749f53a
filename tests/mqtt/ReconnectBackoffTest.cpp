#include "bridge/ReconnectBackoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace ln::mqtt {
namespace {

using ms = std::chrono::milliseconds;

TEST(ReconnectBackoff, DoublesToTheCeilingAndStartsOverOnceAccepted) {
    ReconnectBackoff backoff(ms(1000), ms(30000));
    std::vector<long long> delays;
    for (int i = 0; i < 8; ++i)
        delays.push_back(backoff.NextDelay().count());
    EXPECT_EQ(delays, (std::vector<long long>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    backoff.Reset();
    EXPECT_EQ(backoff.NextDelay(), ms(1000));
}

TEST(ReconnectBackoff, StaysAtTheCeilingHoweverLongTheBrokerIsAway) {
    ReconnectBackoff backoff(ms(1000), ms(30000));
    for (int i = 0; i < 100000; ++i)
        ASSERT_LE(backoff.NextDelay(), ms(30000)) << i;
    EXPECT_EQ(backoff.NextDelay(), ms(30000));
}

} // namespace
} // namespace ln::mqtt

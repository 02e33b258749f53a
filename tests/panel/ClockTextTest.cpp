#include "panel/ClockText.h"

#include <gtest/gtest.h>

namespace ln {
namespace {

TEST(ClockText, WeekdayMonthDayYearAndTime) {
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    t.tm_isdst = -1;
    std::mktime(&t); // fills in the weekday
    EXPECT_EQ(FormatClockText(t), "   Tuesday, 03 05, 2024  14:07:09");
}

} // namespace
} // namespace ln

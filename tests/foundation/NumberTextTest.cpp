#include "common/NumberText.h"
#include "common/Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <clocale>
#include <cmath>
#include <limits>

using namespace ln;

TEST(NumberText, ShortestGeneralFormWithDotDecimal) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {12.5, "12.5"},
        {-3, "-3"},
        {0.1, "0.1"},
        {30.001, "30.001"},
        {1.0 / 3, "0.333333333333333"},
        {1e-5, "1E-5"},
        {1.5e20, "1.5E20"},
        {123456789012345.0, "123456789012345"},
        {2.0 / 3, "0.666666666666667"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToText(c.value), c.text) << c.value;
}

TEST(NumberText, IgnoresTheUserLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE locale not installed";
    EXPECT_EQ(FloatToText(1.25), "1.25");
    EXPECT_DOUBLE_EQ(TextToFloat("1.25"), 1.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberText, ParsesNumbersAndRejectsTheRest) {
    EXPECT_DOUBLE_EQ(TextToFloat("12.345"), 12.345);
    EXPECT_DOUBLE_EQ(TextToFloat(" -0.5 "), -0.5);
    EXPECT_DOUBLE_EQ(TextToFloat("+3"), 3);
    EXPECT_DOUBLE_EQ(TextToFloat(".5"), 0.5);
    EXPECT_DOUBLE_EQ(TextToFloat("1E-5"), 1e-5);
    for (const char* bad : {"", "abc", "1,5", "12V", "--1", "0x10", "inf", "nan", " "}) {
        try {
            TextToFloat(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const InvalidNumberError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("'") + bad + "' is not a valid floating point value");
        }
    }
}

TEST(NumberText, WrittenExtremesReadBack) {
    constexpr double largest = std::numeric_limits<double>::max();
    for (double value : {largest, -largest, std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::denorm_min(), -1e308, 9.99999999999999e307}) {
        const std::string text = FloatToText(value);
        double back = 0;
        ASSERT_NO_THROW(back = TextToFloat(text)) << text;
        EXPECT_EQ(FloatToText(back), text);
        EXPECT_LE(std::fabs(back - value), std::fabs(value) * 1e-14) << text;
    }
    EXPECT_EQ(TextToFloat(FloatToText(largest)), largest);
    EXPECT_EQ(TextToFloat(FloatToText(-largest)), -largest);
}

TEST(NumberText, BeyondTheLargestDoubleOnlyItsOwnRoundingsReadAsIt) {
    constexpr double largest = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        bool readsAsLargest; // otherwise refused
    } cases[] = {
        {"1.79769313486232E308", true},  // what the writer writes
        {"-1.79769313486232E308", true}, // negated
        {"1.797693134862316E308", true}, // 16 digits
        {"1.8E308", true},               // 2 digits
        {"2e308", true},                 // 1 digit
        {"1.79769313486233E308", false}, // one in the last digit too far
        {"1.80E308", true},              // 3 digits, the zero among them
        {"1.81E308", false},
        {"1.9E308", false},
        {"1E309", false},
        {"1.79769313486232E99999999999999999999", false},
    };
    for (const auto& c : cases) {
        if (c.readsAsLargest) {
            const double value = TextToFloat(c.text);
            EXPECT_EQ(std::fabs(value), largest) << c.text;
            EXPECT_EQ(value < 0, c.text[0] == '-') << c.text;
        } else {
            EXPECT_THROW(TextToFloat(c.text), InvalidNumberError) << c.text;
        }
    }
}

TEST(Rounding, NearestWithTiesToEven) {
    struct Case {
        double value;
        std::int64_t rounded;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {-0.5, 0},
                 {-1.5, -2},
                 {2.4, 2},
                 {2.6, 3},
                 {-2.6, -3},
                 {12345.6, 12346},
                 {1e300, INT64_MAX},
                 {-1e300, INT64_MIN},
                 {std::nan(""), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(Rounding, DoesNotDependOnTheRoundingMode) {
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(2.4), 2);
    std::fesetround(FE_TONEAREST);
}

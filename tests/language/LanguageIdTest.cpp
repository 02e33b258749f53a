#include "language/LanguageId.h"
#include "language/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ln;

TEST(LanguageId, FromLocaleNames) {
    struct Case {
        const char* locale;
        std::uint16_t expected;
    } cases[] = {
        {"de_DE.UTF-8", 0x0407}, {"de_AT", 0x0C07},       {"zh_CN.GB2312", 0x0804},
        {"zh_TW.UTF-8", 0x0404}, {"fr_FR@euro", 0x040C},  {"fr_CA", 0x0C0C},
        {"ru_RU.UTF-8", 0x0419}, {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},
        {"ja_JP.eucJP", 0x0411}, {"de", 0x0407},          {"C", 0x0409},
        {"C.UTF-8", 0x0409},     {"POSIX", 0x0409},       {"", 0x0409},
        {"xx_YY", 0x0409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdFromLocale(c.locale), c.expected) << c.locale;
}

TEST(LanguageId, EnvironmentOrderIsLcAllThenLcMessagesThenLang) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        std::uint16_t expected;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR", "zh_CN", 0x0407},
        {"", "fr_FR", "zh_CN", 0x040C},
        {nullptr, nullptr, "zh_CN.UTF-8", 0x0804},
        {nullptr, nullptr, nullptr, 0x0409},
    };
    for (const auto& c : cases) {
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i] != nullptr)
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        EXPECT_EQ(SystemLanguageId(), c.expected) << (c.lang ? c.lang : "(none)");
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANG");
}

TEST(LanguageId, CodeTextIsFourUpperCaseHexDigits) {
    EXPECT_EQ(LanguageCodeText(0x0409), "0x0409");
    EXPECT_EQ(LanguageCodeText(0x040C), "0x040C");
    EXPECT_EQ(LanguageCodeText(0x7C1A), "0x7C1A");
    EXPECT_EQ(LanguageCodeText(0x0001), "0x0001");
}

TEST(CodePage, BelongsToTheLanguage) {
    struct Case {
        std::uint16_t language;
        int codePage;
    } cases[] = {
        {0x0804, 936},  {0x1004, 936},  {0x0404, 950},  {0x0C04, 950},  {0x0411, 932},
        {0x0412, 949},  {0x0407, 1252}, {0x040C, 1252}, {0x0409, 1252}, {0x0419, 1251},
        {0x0422, 1251}, {0x0415, 1250}, {0x041A, 1250}, {0x0C1A, 1251}, {0x081A, 1250},
        {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255}, {0x0401, 1256}, {0x0426, 1257},
        {0x042A, 1258}, {0x041E, 874},  {0x0000, 1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodePage(c.language), c.codePage) << std::hex << c.language;
}

TEST(CodePage, DecodesAndEncodesTexts) {
    struct Case {
        int codePage;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {936, "\xB5\xE7\xC1\xF7(A)", "电流(A)"},
        {1252,
         "Schlie\xDF"
         "en",
         "Schließen"},
        {1252, "\x80 5", "€ 5"},
        {1251, "\xCD\xE0\xEF\xF0\xFF\xE6\xE5\xED\xE8\xE5", "Напряжение"},
        {1250,
         "\xA3\xF3"
         "d\x9F",
         "Łódź"},
        {932, "\x93\x64\x88\xB3", "電圧"},
        {1252, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeCodePage(c.bytes, c.codePage), c.utf8) << c.utf8;
        EXPECT_EQ(EncodeCodePage(c.utf8, c.codePage), c.bytes) << c.utf8;
    }
}

TEST(CodePage, RefusesWhatCannotBeRepresented) {
    EXPECT_THROW(EncodeCodePage("电压", 1252), CodePageError);
    EXPECT_THROW(EncodeCodePage("\xFF\xFE not UTF-8", 1252), CodePageError);
    EXPECT_THROW(DecodeCodePage("x", 99999), CodePageError);
    // A lone lead byte of a double-byte code page decodes to a replacement character.
    EXPECT_EQ(DecodeCodePage("A\xB5", 936), "A\xEF\xBF\xBD");
}

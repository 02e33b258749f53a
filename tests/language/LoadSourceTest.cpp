#include "language/LoadSource.h"
#include "AllocationProbe.h"
#include "LanguageFixture.h"

#include <gtest/gtest.h>

using namespace ln;
using ln::test::LanguageFileBytes;
using ln::test::NumberedTexts;
using ln::test::TempFolder;

namespace {

constexpr std::uint16_t kFrench = 0x040C;
constexpr std::uint16_t kGerman = 0x0407;

} // namespace

TEST(LocateSource, MatchesTheLanguageCodeLine) {
    struct Case {
        const char* name;
        std::string index;
        std::uint16_t language;
        std::string expectedFile;
        bool expectedLoaded;
    } cases[] = {
        {"upper-case hex matches", "0x040C=French.Lng\n", kFrench, "French.Lng", true},
        {"lower-case hex does not match", "0x040c=French.Lng\n", kFrench, "", false},
        {"first of two lines wins", "0x0407 German.Lng\n0x0407 Other.Lng\n", kGerman, "German.Lng",
         true},
        {"skips comments and other codes", "; list\n\n0x0804=Chinese.Lng\r\n0x0407|German.Lng\r\n",
         kGerman, "German.Lng", true},
        {"no line for the language", "0x0804=Chinese.Lng\n", kGerman, "", false},
        {"empty index", "", kGerman, "", false},
        {"matching line, data file missing", "0x0407=Missing.Lng\n", kGerman, "Missing.Lng", false},
        {"separator is any character", "0x0407XGerman.Lng\n", kGerman, "German.Lng", true},
        {"code without a name", "0x0407\n", kGerman, "", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Write("CountryName.Txt", c.index);
        folder.Write("French.Lng", LanguageFileBytes(NumberedTexts(1)));
        folder.Write("German.Lng", LanguageFileBytes(NumberedTexts(1)));
        folder.Write("Other.Lng", LanguageFileBytes(NumberedTexts(1)));
        folder.Write("Chinese.Lng", LanguageFileBytes(NumberedTexts(1)));
        TLoadSource table(folder.Path(), c.language);
        EXPECT_EQ(table.SourceFileName(), c.expectedFile) << c.name;
        EXPECT_EQ(table.Loaded(), c.expectedLoaded) << c.name;
    }
}

TEST(LocateSource, LanguageCodeIsUpperCaseHex) {
    TempFolder folder;
    folder.Write("CountryName.Txt", "");
    EXPECT_EQ(TLoadSource(folder.Path(), 0x040C).LanguageCode(), "0x040C");
    EXPECT_EQ(TLoadSource(folder.Path(), 0x0804).LanguageCode(), "0x0804");
    EXPECT_EQ(TLoadSource(folder.Path(), 0xABCD).LanguageCode(), "0xABCD");
}

TEST(LocateSource, OverlongLinesAreCutAt255Characters) {
    TempFolder folder;
    const std::string longName(300, 'n');
    folder.Write("CountryName.Txt", "0x0407=" + longName + "\n");
    TLoadSource table(folder.Path(), kGerman);
    EXPECT_EQ(table.SourceFileName(), longName.substr(0, 255 - 7));
    EXPECT_FALSE(table.Loaded());
}

TEST(LocateSource, KeepsOnlyALinesWorthOfAHugeOrEndlessIndex) {
    // The index file's own buffer is the largest thing the reader may allocate.
    constexpr std::size_t kFewKiB = 32 * 1024;
    const std::string match = "0x0407=German.Lng\n";
    std::string manyLines;
    while (manyLines.size() <= kMaxIndexFileSize)
        manyLines += "0x0804=Chinese.Lng\n";
    struct Case {
        const char* name;
        std::string index; // empty: /dev/zero
        std::string expectedFile;
        bool fails;
    } cases[] = {
        {"one gigantic line before the match", std::string(900 * 1024, 'x') + "\n" + match,
         "German.Lng", false},
        {"/dev/zero, one endless line of NULs", "", "", true},
        {"too large without a match", manyLines, "", true},
        {"too large, but the first line matches", match + manyLines, "German.Lng", false},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.index.empty())
            ASSERT_EQ(::symlink("/dev/zero", (folder.Path() + "CountryName.Txt").c_str()), 0);
        else
            folder.Write("CountryName.Txt", c.index);
        folder.Write("German.Lng", LanguageFileBytes(NumberedTexts(1)));
        test::AllocationProbe probe;
        try {
            TLoadSource table(folder.Path(), kGerman);
            EXPECT_FALSE(c.fails) << c.name << ": no error";
            EXPECT_EQ(table.SourceFileName(), c.expectedFile) << c.name;
        } catch (const InputOutputError& error) {
            EXPECT_TRUE(c.fails) << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("CountryName.Txt is larger than"),
                      std::string::npos)
                << error.what();
        }
        EXPECT_LE(probe.Largest(), kFewKiB) << c.name;
    }
}

TEST(LocateSource, MissingIndexFileIsFileNotFound) {
    TempFolder folder;
    try {
        TLoadSource table(folder.Path(), kGerman);
        ADD_FAILURE() << "no error";
    } catch (const InputOutputError& error) {
        // The user is told which file is missing and where it was looked for.
        EXPECT_EQ(error.what(), "File not found: \"" + folder.Path() + "CountryName.Txt\"");
    }
}

TEST(ReadSource, ReadsTextsTrailersAndPictures) {
    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    folder.Write("German.Lng", LanguageFileBytes(NumberedTexts(120)));
    TLoadSource table(folder.Path(), kGerman);
    table.ReadSource();
    ASSERT_EQ(table.Count(), 120);
    EXPECT_EQ(table.GetText(0), "T0");
    EXPECT_EQ(table.GetText(119), "T119");
    EXPECT_EQ(table.TrailerString1(), "first trailer");
    EXPECT_EQ(table.TrailerString2(), "second trailer");
    EXPECT_EQ(table.Bitmap1(), test::TinyBitmap());
    EXPECT_EQ(table.Bitmap2(), test::TinyBitmap());
    EXPECT_EQ(table.Icon(), test::TinyIcon());
}

TEST(ReadSource, HonoursOnlyTheLowByteOfTheCount) {
    // Count 256 + 120 with 120 entries: the reader takes 120 and finds the trailer.
    std::string bytes = LanguageFileBytes(NumberedTexts(120));
    bytes[1] = '\x01';
    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    folder.Write("German.Lng", bytes);
    TLoadSource table(folder.Path(), kGerman);
    table.ReadSource();
    EXPECT_EQ(table.Count(), 120);
    EXPECT_EQ(table.TrailerString1(), "first trailer");
}

TEST(ReadSource, DoesNothingWhenNotLoaded) {
    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=Missing.Lng\n");
    TLoadSource table(folder.Path(), kGerman);
    EXPECT_NO_THROW(table.ReadSource());
    EXPECT_EQ(table.Count(), 0);
}

TEST(ReadSource, DamagedFileFailsClearlyAndKeepsEarlierEntries) {
    const std::string whole = LanguageFileBytes(NumberedTexts(120));
    const std::string texts = LanguageFileBytes(NumberedTexts(3));
    // Entries "T0".."T9" take 8 bytes (empty key record, 2-byte text record),
    // "T10".."T99" take 9.
    const std::size_t thirdEntry = 4 + 2 * 8;

    std::string badBitmapSize = texts;
    const std::size_t bitmapAt =
        texts.size() - 2 * test::TinyBitmap().size() - test::TinyIcon().size();
    badBitmapSize[bitmapAt + 5] = '\x7F'; // announces a ~2 GB bitmap

    std::string notAnIcon = texts;
    notAnIcon[texts.size() - test::TinyIcon().size() + 2] = '\x05';

    std::string iconPastEnd = texts;
    iconPastEnd[texts.size() - 8 - 4 + 3] = '\x40'; // image offset far beyond the file

    struct Case {
        const char* name;
        std::string bytes;
        int entriesKept;
        std::string messagePart;
    } cases[] = {
        {"ends inside the texts", whole.substr(0, 4 + 10 * 8 + 50 * 9 + 3), 60, "entry 60"},
        {"ends inside a text", texts.substr(0, thirdEntry + 4), 2, "the text of entry 2"},
        {"count only", whole.substr(0, 4), 0, "the key of entry 0"},
        {"too short for a count", whole.substr(0, 2), 0, "the entry count"},
        {"no trailer", texts.substr(0, thirdEntry + 8), 3, "the first trailer string"},
        {"absurd bitmap size", badBitmapSize, 3, "the first bitmap"},
        {"damaged icon header", notAnIcon, 3, "is not an icon"},
        {"icon image past the end", iconPastEnd, 3, "the icon"},
        {"icon cut short", texts.substr(0, texts.size() - 1), 3, "the icon"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
        folder.Write("German.Lng", c.bytes);
        TLoadSource table(folder.Path(), kGerman);
        try {
            table.ReadSource();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FileFormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(table.Count(), c.entriesKept) << c.name;
    }
}

TEST(GetText, IndexBeyondTheTableIsListIndexError) {
    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    folder.Write("German.Lng", LanguageFileBytes(NumberedTexts(3)));
    TLoadSource table(folder.Path(), kGerman);
    table.ReadSource();
    EXPECT_EQ(table.GetText(2), "T2");
    for (int index : {3, 120, -1}) {
        try {
            table.GetText(index);
            ADD_FAILURE() << index;
        } catch (const ListIndexError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "List index out of bounds (" + std::to_string(index) + ")");
        }
    }
}

TEST(GetText, DisplayTextIsDecodedWithTheLanguagesCodePage) {
    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0804=Chinese.Lng\n0x0407=German.Lng\n");
    folder.Write("Chinese.Lng", LanguageFileBytes({"\xB5\xE7\xD1\xB9(V)"}));
    folder.Write("German.Lng", LanguageFileBytes({"\xD6"
                                                  "ffnen"}));
    TLoadSource chinese(folder.Path(), 0x0804);
    chinese.ReadSource();
    EXPECT_EQ(chinese.GetText(0), "\xB5\xE7\xD1\xB9(V)"); // bytes kept as read
    EXPECT_EQ(chinese.GetDisplayText(0), "电压(V)");
    TLoadSource german(folder.Path(), kGerman);
    german.ReadSource();
    EXPECT_EQ(german.GetDisplayText(0), "Öffnen");
}

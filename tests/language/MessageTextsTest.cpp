#include "language/MessageTexts.h"
#include "LanguageFixture.h"
#include "language/LoadSource.h"

#include <gtest/gtest.h>

using namespace ln;
using ln::test::LanguageFileBytes;
using ln::test::NumberedTexts;
using ln::test::TempFolder;

namespace {

TLoadSource LoadedTable(const TempFolder& folder, int count) {
    folder.Write("CountryName.Txt", "0x0407=German.Lng\n");
    folder.Write("German.Lng", LanguageFileBytes(NumberedTexts(count)));
    TLoadSource table(folder.Path(), 0x0407);
    table.ReadSource();
    return table;
}

} // namespace

TEST(MessageTexts, BuiltInEnglishWithoutATable) {
    TMessageTexts texts;
    InitMessageTexts(texts, nullptr);
    EXPECT_EQ(texts.NotPcControl, "Not PC control mode!");
    EXPECT_EQ(texts.OperationCorrect, "Operation Correct");
    EXPECT_EQ(texts.ModelPrefix, " Model ");
    EXPECT_EQ(texts.CommWaiting, "Communication Waiting");
    EXPECT_EQ(texts.StepTitle, "Step");

    TempFolder folder;
    folder.Write("CountryName.Txt", "0x0804=Chinese.Lng\n");
    TLoadSource notLoaded(folder.Path(), 0x0407);
    TMessageTexts fromUnloaded;
    InitMessageTexts(fromUnloaded, &notLoaded);
    EXPECT_EQ(fromUnloaded.ErrorCommand, "Error Command");
}

TEST(MessageTexts, TranslatedFromTheirIndexesThenResetToEnglish) {
    TempFolder folder;
    const TLoadSource table = LoadedTable(folder, 120);
    TMessageTexts texts;
    InitMessageTexts(texts, &table);
    const std::pair<const std::string*, const char*> expected[] = {
        {&texts.NotPcControl, "T38"},     {&texts.PowerModelError, "T39"},
        {&texts.CheckError, "T41"},       {&texts.ErrorInefficacyCommand, "T44"},
        {&texts.OperationCorrect, "T45"}, {&texts.RealTitle, "T51"},
        {&texts.StepTitle, "T24"},        {&texts.VoltageTitle, "T5"},
        {&texts.CurrentTitle, "T6"},      {&texts.UnitTitle, "T53"},
        {&texts.ModelPrefix, "T54"},      {&texts.CommSuccessful, "T55"},
        {&texts.CommWaiting, "T56"},
    };
    for (const auto& [member, text] : expected)
        EXPECT_EQ(*member, text);

    SetEnglishMessageTexts(texts);
    EXPECT_EQ(texts.OperationCorrect, "Operation Correct");
    EXPECT_EQ(texts.VoltageTitle, "Voltage(V)");
    EXPECT_EQ(texts.CommSuccessful, "Communication Successful");
}

TEST(MessageTexts, ShortTableStopsAtTheFirstMissingIndex) {
    TempFolder folder;
    const TLoadSource table = LoadedTable(folder, 45); // indexes 0..44
    TMessageTexts texts;
    EXPECT_THROW(InitMessageTexts(texts, &table), ListIndexError);
    EXPECT_EQ(texts.ErrorInefficacyCommand, "T44");
    EXPECT_EQ(texts.OperationCorrect, "Operation Correct");
}

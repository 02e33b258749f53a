/*
 * Tests the model table in two forms. One is the compiled-in list, reached through ShippedModels
 * and FindShippedModel. The other is the text parser, ParseModelTable, which reads
 * semicolon-separated lines: name, maximum voltage, maximum current, a fourth number, decimals and
 * an optional note. The tests also cover ModelListText, which prints a table in aligned columns.
 * Malformed text makes the parser throw ModelTableError rather than return a partial list.
 */
#include "sim/ModelTable.h"

#include <gtest/gtest.h>

using namespace ln::sim;

TEST(ModelTable, ShippedTableIsCompiledIn) {
    const auto& models = ShippedModels();
    ASSERT_FALSE(models.empty());
    // The default model is the table's first line.
    EXPECT_EQ(models.front().Name, "4301");
    EXPECT_DOUBLE_EQ(models.front().MaxVoltage, 30);
    EXPECT_DOUBLE_EQ(models.front().MaxCurrent, 3);
    // Comparing addresses shows that the lookup returns the entry inside the table, and that each
    // name resolves to its own entry.
    for (const auto& model : models)
        EXPECT_EQ(FindShippedModel(model.Name), &model);
}

// A trailing space is ignored when matching, while unknown and empty names yield nullptr.
TEST(ModelTable, FindIgnoresTheTrailingSpaceOfAFourCharacterModel) {
    ASSERT_NE(FindShippedModel("4301 "), nullptr);
    EXPECT_EQ(FindShippedModel("4301 ")->Name, "4301");
    EXPECT_EQ(FindShippedModel("9999"), nullptr);
    EXPECT_EQ(FindShippedModel(""), nullptr);
}

// Comment and blank lines are skipped and a CRLF ending is removed. Everything after the fifth
// separator is kept as the note, including its own semicolons. The second line shows that the note
// may be left out entirely.
TEST(ModelTable, ParsesCommentsBlankLinesAndNotes) {
    const auto models =
        ParseModelTable("# header\n\nAB12;30;3;90;2;30 V; 3 A\r\nXY123;1.5;0.25;0;3\n");
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].Name, "AB12");
    EXPECT_EQ(models[0].Note, "30 V; 3 A");
    EXPECT_EQ(models[1].Name, "XY123");
    EXPECT_DOUBLE_EQ(models[1].MaxCurrent, 0.25);
    EXPECT_EQ(models[1].Decimals, 3);
}

TEST(ModelTable, MalformedTablesAreRejected) {
    const char* cases[] = {
        "",                        // no model at all
        "# only a comment\n",      //
        "4301;30;3;90\n",          // too few fields
        "430;30;3;90;2;x\n",       // name too short
        "430155;30;3;90;2;x\n",    // name too long
        "4301;thirty;3;90;2;x\n",  // not a number
        "4301;0;3;90;2;x\n",       // no voltage
        "4301;30;-1;90;2;x\n",     // negative current
        "4301;30;70;90;2;x\n",     // beyond the 16-bit milliampere field
        "4301;3000000;3;90;2;x\n", // beyond the 32-bit millivolt field
        "4301;30;3;90;300;x\n",    // decimals beyond a byte
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseModelTable(text), ModelTableError);
    }
}

// Names are padded to the widest name plus two spaces, and the voltage and current columns are
// right-aligned. A model without a note ends right after its current, with no trailing spaces.
TEST(ModelTable, ModelListLinesUpItsColumns) {
    const std::vector<SimModel> models = {
        {"4301", 30, 3, 90, 2, "30 V / 3 A"},
        {"4310H", 150, 10, 1500, 2, ""},
        {"X1", 1.5, 0.25, 0, 2, "small"},
    };
    EXPECT_EQ(ModelListText(models), "4301    30 V     3 A  30 V / 3 A\n"
                                     "4310H  150 V    10 A\n"
                                     "X1     1.5 V  0.25 A  small\n");
}

#include "common/ModelTableText.h"

#include <gtest/gtest.h>

#include <sstream>

using ln::ModelNote;
using ln::ModelTableTextError;
using ln::ParseModelTableText;

namespace {

std::string ErrorOf(const std::string& text, ModelNote note) {
    std::istringstream in(text);
    try {
        ParseModelTableText(in, note);
    } catch (const ModelTableTextError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

TEST(ModelTableText, KeepsFieldTextsAndTheirValuesWithSourceLines) {
    std::istringstream in(
        "# models\r\n\n \t\n 4303A ; 30.5 ;5;150; 3 ;fine; 5 A \r\n4301;30;3;90;2\n");
    const auto rows = ParseModelTableText(in, ModelNote::RestOfLine);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].line, 4);
    EXPECT_EQ(rows[0].name, "4303A");
    EXPECT_EQ(rows[0].maxVoltage, "30.5");
    EXPECT_DOUBLE_EQ(rows[0].maxVoltageValue, 30.5);
    EXPECT_DOUBLE_EQ(rows[0].maxCurrentValue, 5);
    EXPECT_DOUBLE_EQ(rows[0].extraValue, 150);
    EXPECT_EQ(rows[0].decimals, "3");
    EXPECT_EQ(rows[0].decimalsValue, 3);
    EXPECT_EQ(rows[0].note, "fine; 5 A");
    EXPECT_EQ(rows[1].line, 5);
    EXPECT_EQ(rows[1].note, "");
}

TEST(ModelTableText, RejectsFaultsNamingTheLine) {
    struct Case {
        const char* text;
        ModelNote note;
        const char* error;
    } cases[] = {
        {"4301;30;3;90;2\n", ModelNote::SixthField,
         "line 1: expected 6 fields separated by ';', found 5"},
        {"4301;30;3;90;2;a;b\n", ModelNote::SixthField,
         "line 1: expected 6 fields separated by ';', found 7"},
        {"4301;30;3;90\n", ModelNote::RestOfLine,
         "line 1: expected at least 5 fields separated by ';', found 4"},
        {"# c\n\n430;30;3;90;2;n\n", ModelNote::SixthField,
         "line 3: model name '430' must have 4 or 5 characters"},
        {"430100;30;3;90;2\n", ModelNote::RestOfLine,
         "line 1: model name '430100' must have 4 or 5 characters"},
        {"4301;;3;90;2;n\n", ModelNote::SixthField,
         "line 1: maximum voltage: '' is not a valid floating point value"},
        {"4301;30;3;-1;2\n", ModelNote::RestOfLine,
         "line 1: the further value must not be negative"},
        {"4301;30;3;90;-1;n\n", ModelNote::SixthField,
         "line 1: decimals '-1' must be a whole number 0..255"},
        {"4301;30;3;90;0256\n", ModelNote::RestOfLine,
         "line 1: decimals '0256' must be a whole number 0..255"},
        {"", ModelNote::RestOfLine, "a model table needs 1 to 256 models, found 0"},
        {"  # not in the first column\n", ModelNote::RestOfLine,
         "line 1: expected at least 5 fields separated by ';', found 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorOf(c.text, c.note), c.error);
    }
}

TEST(ModelTableText, HoldsAtMost256Models) {
    std::string table;
    for (int i = 0; i < 256; ++i)
        table += "4301;30;3;90;2;n\n";
    EXPECT_EQ(ErrorOf(table, ModelNote::SixthField), "(no error)");
    table += "4301;30;3;90;2;n\n";
    EXPECT_EQ(ErrorOf(table, ModelNote::SixthField),
              "a model table needs 1 to 256 models, found 257");
}

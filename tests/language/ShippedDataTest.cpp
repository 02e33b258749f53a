// The files the build puts beside the program, read back the way the program
// reads them.
#include "common/StringRecord.h"
#include "language/FileImages.h"
#include "language/LoadSource.h"
#include "language/WindowPlans.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace ln;

namespace {

const std::string kDataDir = std::string(LN_TEST_DATA_DIR) + "/";

std::string ReadFile(const std::string& name) {
    std::ifstream in(kDataDir + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ShippedData, TranslationsLoadForTheirLanguages) {
    struct Case {
        std::uint16_t language;
        const char* file;
        int index;
        const char* text;
        const char* trailer;
    } cases[] = {
        {0x0407, "German.Lng", 3, "Öffnen", "German"},
        {0x0C07, "German.Lng", 69, "Schließen", "German"},
        {0x0804, "Chinese.Lng", 5, "电压(V)", "Chinese (Simplified)"},
        {0x0804, "Chinese.Lng", 54, " 型号 ", "Chinese (Simplified)"},
    };
    for (const auto& c : cases) {
        TLoadSource table(kDataDir, c.language);
        ASSERT_TRUE(table.Loaded()) << c.file;
        EXPECT_EQ(table.SourceFileName(), c.file);
        table.ReadSource();
        EXPECT_EQ(table.Count(), kLanguageTextCount) << c.file;
        EXPECT_EQ(table.GetDisplayText(c.index), c.text);
        EXPECT_EQ(table.TrailerString1(), c.trailer);
        EXPECT_EQ(table.TrailerString2(),
                  table.LanguageCode() == "0x0C07" ? "0x0407" : table.LanguageCode());
        EXPECT_EQ(table.Icon(), ReadFile("Icon.ico"));
    }
    TLoadSource english(kDataDir, 0x0409);
    EXPECT_FALSE(english.Loaded());
}

TEST(ShippedData, ModelTableHoldsPlausibleModels) {
    std::istringstream file(ReadFile("PowerType.dat"));
    const std::int32_t count = ReadI32(file, "count");
    ASSERT_GE(count - 1, 1);
    ASSERT_LE(count - 1, 256);
    for (int model = 0; model < count - 1; ++model) {
        const std::string name = ReadStringRecord(file, "name");
        EXPECT_TRUE(name.size() == 4 || name.size() == 5) << name;
        EXPECT_GT(std::stod(ReadStringRecord(file, "voltage")), 0.0) << name;
        EXPECT_GT(std::stod(ReadStringRecord(file, "current")), 0.0) << name;
        ReadStringRecord(file, "extra");
        const int decimals = std::stoi(ReadStringRecord(file, "decimals"));
        EXPECT_TRUE(decimals >= 0 && decimals <= 4) << name;
        ReadStringRecord(file, "note");
    }
    EXPECT_EQ(file.peek(), std::char_traits<char>::eof());
}

TEST(ShippedData, FirstSettingsAreTheDefaults) {
    std::istringstream file(ReadFile("Config.dat"));
    ASSERT_EQ(file.str().size(), 60u);
    EXPECT_EQ(ReadU8(file, "address"), 0);
    EXPECT_EQ(ReadU8(file, "port"), 0);
    EXPECT_EQ(ReadI32(file, "baud"), 9600);
    for (double step : {0.1, 1.0, 0.1, 0.1, 1.0, 0.01})
        EXPECT_EQ(ReadDouble(file, "step"), step);
    ReadI32(file, "reserved");
    ReadU8(file, "flag");
    EXPECT_EQ(ReadU8(file, "reload"), 0);
}

TEST(ShippedData, PicturesAreCompleteFileImages) {
    struct Case {
        const char* name;
        std::int32_t width, height;
    } bitmaps[] = {{"About.bmp", 146, 130}, {"Cover.bmp", 400, 300}};
    for (const auto& c : bitmaps) {
        const std::string bytes = ReadFile(c.name);
        std::istringstream in(bytes);
        EXPECT_EQ(ReadBitmapImage(in, bytes.size(), c.name), bytes);
        std::istringstream header(bytes.substr(18, 8));
        EXPECT_EQ(ReadI32(header, "width"), c.width) << c.name;
        EXPECT_EQ(ReadI32(header, "height"), c.height) << c.name;
    }
    const std::string icon = ReadFile("Icon.ico");
    std::istringstream in(icon);
    EXPECT_EQ(ReadIconImage(in, icon.size(), "Icon.ico"), icon);
}

#include "common/StringRecord.h"
#include "panel/ConfigFile.h"
#include "panel/DataFile.h"
#include "panel/PowerTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace ln {
namespace {

struct ModelRow {
    std::string name, maxV, maxI, extra, decimals;
};

std::string PowerTypeFile(std::int32_t count, const std::vector<ModelRow>& rows) {
    std::ostringstream out;
    WriteI32(out, count);
    for (const ModelRow& r : rows)
        for (const std::string& field :
             {r.name, r.maxV, r.maxI, r.extra, r.decimals, std::string("note")})
            WriteStringRecord(out, field);
    return out.str();
}

std::vector<TPowerType> Read(const std::string& bytes) {
    std::istringstream in(bytes);
    return ReadPowerTypes(in);
}

TEST(PowerTypes, CountIncludesOneEmptySlotAndNamesArePaddedToFive) {
    const auto table = Read(PowerTypeFile(4, {{"4301", "30", "3", "90", "2"},
                                              {"4305A", "60.5", "5,25", "1", "259"},
                                              {"ABC", "10", "1", "0", "2"}}));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].Name, "4301 ");
    EXPECT_DOUBLE_EQ(table[0].MaxVoltage, 30);
    EXPECT_EQ(table[0].Decimals, 2);
    EXPECT_DOUBLE_EQ(table[1].MaxVoltage, 60.5);
    EXPECT_DOUBLE_EQ(table[1].MaxCurrent, 5.25); // comma written by a comma-decimal locale
    EXPECT_EQ(table[1].Decimals, 3);             // 259 kept to its low byte
    EXPECT_EQ(table[2].Name, "ABC");             // only four-letter names are padded
    EXPECT_EQ(FindPowerType(table, "ABC  "), nullptr);
    EXPECT_EQ(FindPowerType(table, "4301 "), &table[0]);
    EXPECT_EQ(FindPowerType(table, "4301"), nullptr);
}

TEST(PowerTypes, DamagedTablesAreRejectedWithAReason) {
    const std::vector<ModelRow> two = {{"4301", "30", "3", "90", "2"},
                                       {"4302", "60", "2", "120", "2"}};
    const std::string good = PowerTypeFile(3, two);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"count one (no records)", PowerTypeFile(1, {})},
        {"negative count", PowerTypeFile(-5, {})},
        {"absurd count", PowerTypeFile(0x7FFFFFFF, two)},
        {"count above 257", PowerTypeFile(258, two)},
        {"fewer records than announced", PowerTypeFile(4, two)},
        {"cut in a record", good.substr(0, good.size() - 3)},
        {"number that is not one", PowerTypeFile(2, {{"4301", "3x", "3", "90", "2"}})},
        {"decimals that are not an integer", PowerTypeFile(2, {{"4301", "30", "3", "90", "2.5"}})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Read(bytes), FileFormatError);
    }
    EXPECT_EQ(Read(good).size(), 2u);
}

class TempFolder : public ::testing::Test {
protected:
    TempFolder() {
        char pattern[] = "/tmp/panel-files-XXXXXX";
        folder_ = mkdtemp(pattern);
    }
    ~TempFolder() override {
        for (const std::string& f : created_)
            std::remove(f.c_str());
        rmdir(folder_.c_str());
    }
    std::string Path(const std::string& name) {
        created_.push_back(folder_ + "/" + name);
        return created_.back();
    }
    std::string folder_;
    std::vector<std::string> created_;
};

using SettingsFiles = TempFolder;

TEST_F(SettingsFiles, MissingFileMessageNamesTheFileAndTheReason) {
    const std::string path = Path("PowerType.dat");
    try {
        LoadPowerTypes(path);
        FAIL() << "no error for a missing file";
    } catch (const StartupFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + path + "\". No such file or directory");
    }
    EXPECT_THROW(LoadConfig(Path("Config.dat")), StartupFileError);
}

TEST_F(SettingsFiles, ConfigRoundTripsByteForByte) {
    std::string bytes(kConfigRecordSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    // Keep the six doubles finite so they compare; every other byte is arbitrary.
    std::istringstream in(bytes);
    const TConfigRecord config = ReadConfig(in);
    std::ostringstream out;
    WriteConfig(out, config);
    EXPECT_EQ(out.str(), bytes);

    const std::string path = Path("Config.dat");
    SaveConfig(path, config);
    std::ifstream file(path, std::ios::binary);
    const std::string onDisk((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(onDisk, bytes);
}

TEST_F(SettingsFiles, ConfigFieldsLandWhereTheLayoutSays) {
    TConfigRecord config;
    config.SupplyAddress = 7;
    config.PortIndex = 11;
    config.BaudRate = 19200;
    config.CurrentSteps.Wheel = 0.01;
    config.ConfigReserved = -2;
    config.ConfigFlag = 0x5A;
    config.ReloadLastParam = 1;
    std::ostringstream out;
    WriteConfig(out, config);
    const std::string b = out.str();
    ASSERT_EQ(b.size(), kConfigRecordSize);
    EXPECT_EQ(b[0], 7);
    EXPECT_EQ(b[1], 11);
    EXPECT_EQ(static_cast<unsigned char>(b[2]) | static_cast<unsigned char>(b[3]) << 8, 19200);
    std::istringstream wheel(b.substr(46, 8));
    EXPECT_DOUBLE_EQ(ReadDouble(wheel, "wheel"), 0.01);
    EXPECT_EQ(static_cast<unsigned char>(b[54]), 0xFE);
    EXPECT_EQ(static_cast<unsigned char>(b[58]), 0x5A);
    EXPECT_EQ(b[59], 1);
}

TEST_F(SettingsFiles, ShortConfigIsAClearError) {
    const std::string path = Path("Config.dat");
    std::ofstream(path, std::ios::binary) << std::string(59, '\1');
    try {
        LoadConfig(path);
        FAIL() << "no error for a short file";
    } catch (const StartupFileError& e) {
        EXPECT_NE(std::string(e.what()).find("reload flag"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace ln

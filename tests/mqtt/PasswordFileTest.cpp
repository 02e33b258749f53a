// The broker password comes from a file; what is read from it, and the files
// that must stop the bridge with a clear reason instead of a login as "".
#include "bridge/PasswordFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ln::mqtt {
namespace {

class PasswordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ln4300-mqtt-pw-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Write(const std::string& name, const std::string& text, mode_t mode = 0600) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        chmod(path.c_str(), mode);
        return path;
    }
    std::string Problem(const std::string& path) {
        try {
            ReadPasswordFile(path);
        } catch (const PasswordFileError& error) {
            return error.what();
        }
        return {};
    }
    std::string folder_;
};

TEST_F(PasswordFileTest, TheFirstLineWithoutItsEnding) {
    const struct {
        const char* text;
        const char* password;
    } cases[] = {{"s3cret\n", "s3cret"},
                 {"s3cret", "s3cret"},
                 {"s3cret\r\n", "s3cret"},
                 {"with spaces \n", "with spaces "},
                 {"first\nsecond\n", "first"}};
    for (const auto& c : cases) {
        const PasswordFile file = ReadPasswordFile(Write("pw", c.text));
        EXPECT_EQ(file.password, c.password) << c.text;
        EXPECT_EQ(file.warning, "") << c.text;
    }
}

TEST_F(PasswordFileTest, AFileOthersMayReadIsUsedWithAWarning) {
    const PasswordFile file = ReadPasswordFile(Write("pw", "s3cret\n", 0644));
    EXPECT_EQ(file.password, "s3cret");
    EXPECT_NE(file.warning.find("chmod 600"), std::string::npos) << file.warning;
}

TEST_F(PasswordFileTest, FilesThatHoldNoPasswordAreRefused) {
    EXPECT_NE(Problem(folder_ + "/missing").find("No such file or directory"), std::string::npos);
    EXPECT_NE(Problem(folder_).find("Is a directory"), std::string::npos);
    EXPECT_NE(Problem(Write("empty", "")).find("is empty"), std::string::npos);
    EXPECT_NE(Problem(Write("blank", "\nsecond line\n")).find("is empty"), std::string::npos);
    if (geteuid() != 0) { // root reads anything
        EXPECT_NE(Problem(Write("locked", "s3cret\n", 0)).find("Permission denied"),
                  std::string::npos);
    }
}

} // namespace
} // namespace ln::mqtt

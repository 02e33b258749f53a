// The program's working folder: which one, what it is seeded with, and where the
// shipped files are found from the program's own place.
#include "panel/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace ln;
namespace fs = std::filesystem;

namespace {

class TempTree {
public:
    TempTree() {
        char pattern[] = "/tmp/ln-workdir-XXXXXX";
        root_ = ::mkdtemp(pattern);
    }
    ~TempTree() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Path(const std::string& relative = {}) const {
        return relative.empty() ? root_.string() : (root_ / relative).string();
    }
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << text;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(root_ / relative);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path root_;
};

EnvironmentReader Environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> const char* {
        const auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    };
}

} // namespace

TEST(WorkingFolder, OptionThenVariableThenTheUsersDataFolder) {
    const struct {
        const char* name;
        std::optional<std::string> option;
        std::map<std::string, std::string> environment;
        std::string expected;
    } cases[] = {
        {"default", {}, {{"HOME", "/home/u"}}, "/home/u/.local/share/LN4300"},
        {"XDG_DATA_HOME", {}, {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, "/data/LN4300"},
        {"relative XDG_DATA_HOME is ignored",
         {},
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}},
         "/home/u/.local/share/LN4300"},
        {"empty XDG_DATA_HOME is ignored",
         {},
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}},
         "/home/u/.local/share/LN4300"},
        {"variable",
         {},
         {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {kWorkingFolderVariable, "/bench/b"}},
         "/bench/b"},
        {"option", "/bench/a/", {{kWorkingFolderVariable, "/bench/b"}}, "/bench/a"},
        {"relative option", "a/../b", {}, (fs::current_path() / "b").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::path(ChooseWorkingFolder(c.option, Environment(c.environment))),
                  fs::path(c.expected).lexically_normal());
    }
    EXPECT_THROW(ChooseWorkingFolder({}, Environment({})), WorkingFolderError);
}

TEST(WorkingFolder, SeedingCopiesTheShippedFilesItLacksAndKeepsTheUsers) {
    TempTree tree;
    for (const char* name : {"Config.dat", "PowerType.dat", "CountryName.Txt", "German.Lng",
                             "IniFile.ini", "Cover.bmp", "Icon.ico", "LN4300.html"})
        tree.Write(std::string("shipped/") + name, std::string("shipped ") + name);
    // What a build folder holds besides the shipped files.
    for (const char* name : {"Makefile", "cmake_install.cmake", "libln_data_tools.a",
                             "ln-make-data", "CMakeFiles/x.dat"})
        tree.Write(std::string("shipped/") + name, "build");
    tree.Write("work/sub/Config.dat", "the user's settings");

    const auto copied = SeedWorkingFolder(tree.Path("shipped"), tree.Path("work/sub"));
    EXPECT_EQ(copied.size(), 7u);
    EXPECT_EQ(tree.Read("work/sub/Config.dat"), "the user's settings");
    EXPECT_EQ(tree.Read("work/sub/German.Lng"), "shipped German.Lng");
    for (const char* name : {"Makefile", "cmake_install.cmake", "libln_data_tools.a",
                             "ln-make-data", "CMakeFiles", "x.dat"})
        EXPECT_FALSE(fs::exists(tree.Path(std::string("work/sub/") + name))) << name;

    // A second start copies nothing, and a folder made from nothing is created.
    EXPECT_TRUE(SeedWorkingFolder(tree.Path("shipped"), tree.Path("work/sub")).empty());
    EXPECT_EQ(SeedWorkingFolder(tree.Path("shipped"), tree.Path("new/a/b")).size(), 8u);
}

TEST(WorkingFolder, AFolderThatCannotBeMadeIsNamedInTheError) {
    TempTree tree;
    tree.Write("file", "not a folder");
    try {
        SeedWorkingFolder({}, tree.Path("file/LN4300"));
        ADD_FAILURE() << "no error";
    } catch (const WorkingFolderError& error) {
        EXPECT_NE(std::string(error.what()).find(tree.Path("file/LN4300")), std::string::npos)
            << error.what();
    }
}

TEST(WorkingFolder, ShippedFilesAreFoundBesideTheBuiltAndTheInstalledProgram) {
    // The real build tree: the program is built in panel/, the files in data/.
    EXPECT_EQ(fs::path(FindShippedFolder(LN_TEST_PROGRAM_DIR)), fs::path(LN_TEST_DATA_DIR));

    TempTree tree;
    tree.Write("usr/share/ln4300/PowerType.dat", "models");
    fs::create_directories(tree.Path("usr/libexec/ln4300"));
    EXPECT_EQ(FindShippedFolder(tree.Path("usr/libexec/ln4300")), tree.Path("usr/share/ln4300"));
    // A folder without the model table is no set of shipped files.
    fs::create_directories(tree.Path("opt/libexec/ln4300"));
    tree.Write("opt/share/ln4300/Config.dat", "");
    EXPECT_EQ(FindShippedFolder(tree.Path("opt/libexec/ln4300")), "");
    EXPECT_EQ(FindShippedFolder(""), "");
}

TEST(WorkingFolder, RelativePortPathsAreAnchoredWhereTheProgramWasStarted) {
    std::string entries[] = {"SUPPLYLINK_COM1=./COM1",
                             "SUPPLYLINK_COM2=/dev/ttyUSB0",
                             "SUPPLYLINK_COM3=",
                             "SUPPLYLINK_COM10=../lab/COM10",
                             "HOME=relative/is/not/a/port",
                             "SUPPLYLINK_LIBRARY=lib.so.1"};
    std::vector<char*> environment;
    for (std::string& entry : entries)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    using Anchored = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(AnchoredPortPaths(environment.data(), "/home/u/bench"),
              (Anchored{{"SUPPLYLINK_COM1", "/home/u/bench/COM1"},
                        {"SUPPLYLINK_COM10", "/home/u/lab/COM10"}}));
}

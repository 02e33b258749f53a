#include "PanelFixtureFiles.h"

#include "common/StringRecord.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ln::test {

namespace {

void WritePowerTypes(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    WriteI32(out, 3);
    for (const char* row : {"4301|30|3|90|2", "4305A|60|5|300|2"}) {
        std::string fields = row;
        std::size_t from = 0;
        for (int i = 0; i < 5; ++i) {
            const std::size_t bar = fields.find('|', from);
            WriteStringRecord(out, fields.substr(from, bar - from));
            from = bar == std::string::npos ? fields.size() : bar + 1;
        }
        WriteStringRecord(out, "note");
    }
}

} // namespace

PanelFixtureFolder::PanelFixtureFolder(const TConfigRecord& config,
                                       const std::vector<std::string>& leaveOut) {
    char pattern[] = "/tmp/panel-window-XXXXXX";
    folder_ = mkdtemp(pattern);
    const auto wanted = [&](const std::string& name) {
        return std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end();
    };
    if (wanted("CountryName.Txt"))
        std::ofstream(folder_ + "/CountryName.Txt") << "; no translation installed\n";
    if (wanted("Icon.ico"))
        std::ofstream(folder_ + "/Icon.ico", std::ios::binary) << std::string(6, '\0');
    if (wanted("PowerType.dat"))
        WritePowerTypes(folder_ + "/PowerType.dat");
    if (wanted("Config.dat"))
        SaveConfig(folder_ + "/Config.dat", config);
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(folder_);
}

PanelFixtureFolder::~PanelFixtureFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace ln::test

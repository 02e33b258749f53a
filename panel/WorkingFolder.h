// Where the program works: a per-user folder holding its settings and a copy of
// the files it ships with, so that it starts the same from any current folder.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ln {

// Reads one environment variable; nullptr when it is not set.
using EnvironmentReader = std::function<const char*(const char*)>;

// Names another working folder, so that two supplies can have two front panels
// with settings of their own.
constexpr const char* kWorkingFolderVariable = "LN4300_WORKDIR";

class WorkingFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder of the running program file ("" when it cannot be found).
std::string ProgramFileFolder();

// The folder holding the shipped files, looked for relative to the program's own
// folder: in the build tree and under the install prefix. "" when neither has them.
std::string FindShippedFolder(const std::string& programFolder);

// The option's folder, else $LN4300_WORKDIR, else
// ${XDG_DATA_HOME:-~/.local/share}/LN4300 (a relative XDG_DATA_HOME is ignored, as
// the XDG rules ask). Throws WorkingFolderError when there is no home to put it in.
std::string ChooseWorkingFolder(const std::optional<std::string>& option,
                                const EnvironmentReader& environment);

// Creates `working` when missing and copies into it each shipped file it lacks; what
// is there already (the user's settings above all) is kept. Returns the names
// copied. Throws WorkingFolderError naming the folder or file and the reason.
std::vector<std::string> SeedWorkingFolder(const std::string& shipped, const std::string& working);

// The port variables (SUPPLYLINK_COM<n>) of `environment` (NAME=VALUE entries,
// null-terminated, as environ) whose device path is relative, each with the path
// made absolute from `startFolder`: "./COM1" means the folder the user started
// the program from, also once the program works elsewhere.
std::vector<std::pair<std::string, std::string>> AnchoredPortPaths(char** environment,
                                                                   const std::string& startFolder);

// Everything above, then makes `working` the current folder, where the program
// reads its files by bare name. Returns the folder entered.
std::string EnterWorkingFolder(const std::optional<std::string>& option,
                               const EnvironmentReader& environment);

} // namespace ln

#include "panel/WorkingFolder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace ln {

namespace fs = std::filesystem;

namespace {

// The build writes these in: which file kinds ship, and where the shipped files
// lie relative to the program in the build tree and once installed.
constexpr const char* kShippedExtensions = LN_SHIPPED_EXTENSIONS;
constexpr const char* kShippedPlaces[] = {LN_SHIPPED_FROM_BUILD, LN_SHIPPED_FROM_INSTALL};

// Every shipped set has the model table; a folder without it is not one.
constexpr const char* kShippedMarker = "PowerType.dat";

bool IsShippedKind(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension.size() < 2)
        return false;
    std::istringstream kinds(kShippedExtensions);
    std::string kind;
    while (std::getline(kinds, kind, ':'))
        if (extension.compare(1, std::string::npos, kind) == 0)
            return true;
    return false;
}

// Absolute, without "." or ".." or a trailing '/', so that messages name one spelling.
std::string CleanFolder(const std::string& folder) {
    fs::path path = fs::absolute(folder).lexically_normal();
    if (!path.has_filename() && path != path.root_path())
        path = path.parent_path();
    return path.string();
}

std::string Reason(const std::error_code& error) {
    return error.message();
}

} // namespace

std::string ProgramFileFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return fs::path(std::string(path, static_cast<std::size_t>(length))).parent_path().string();
}

std::string FindShippedFolder(const std::string& programFolder) {
    if (programFolder.empty())
        return {};
    for (const char* place : kShippedPlaces) {
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(fs::path(programFolder) / place, error);
        if (!error && fs::is_regular_file(folder / kShippedMarker, error))
            return folder.string();
    }
    return {};
}

std::string ChooseWorkingFolder(const std::optional<std::string>& option,
                                const EnvironmentReader& environment) {
    if (option && !option->empty())
        return CleanFolder(*option);
    if (const char* named = environment(kWorkingFolderVariable); named && *named)
        return CleanFolder(named);
    if (const char* data = environment("XDG_DATA_HOME"); data && *data == '/')
        return CleanFolder((fs::path(data) / "LN4300").string());
    const char* home = environment("HOME");
    if (home == nullptr || *home != '/')
        throw WorkingFolderError(std::string("Cannot choose a working folder: HOME is not set; "
                                             "name one with --workdir or ") +
                                 kWorkingFolderVariable);
    return CleanFolder((fs::path(home) / ".local/share/LN4300").string());
}

std::vector<std::string> SeedWorkingFolder(const std::string& shipped, const std::string& working) {
    std::error_code error;
    fs::create_directories(working, error);
    if (error || !fs::is_directory(working))
        throw WorkingFolderError(
            "Cannot create the working folder \"" + working + "\". " +
            Reason(error ? error : std::make_error_code(std::errc::not_a_directory)));
    std::vector<std::string> copied;
    if (shipped.empty())
        return copied;
    for (fs::directory_iterator entry(shipped, error), end; !error && entry != end;
         entry.increment(error)) {
        if (!entry->is_regular_file() || !IsShippedKind(entry->path()))
            continue;
        const fs::path target = fs::path(working) / entry->path().filename();
        std::error_code copyError;
        // skip_existing: the user's own copy, edited or not, stays as it is.
        if (fs::copy_file(entry->path(), target, fs::copy_options::skip_existing, copyError))
            copied.push_back(entry->path().filename().string());
        else if (copyError)
            throw WorkingFolderError("Cannot copy \"" + entry->path().string() + "\" to \"" +
                                     working + "\". " + Reason(copyError));
    }
    if (error)
        throw WorkingFolderError("Cannot read the folder \"" + shipped + "\". " + Reason(error));
    return copied;
}

std::vector<std::pair<std::string, std::string>> AnchoredPortPaths(char** environment,
                                                                   const std::string& startFolder) {
    static const std::string prefix = "SUPPLYLINK_COM";
    std::vector<std::pair<std::string, std::string>> anchored;
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto sign = text.find('=');
        if (sign == std::string::npos || sign == prefix.size() ||
            text.compare(0, prefix.size(), prefix) != 0 ||
            text.find_first_not_of("0123456789", prefix.size()) != sign)
            continue;
        const std::string value = text.substr(sign + 1);
        // Empty hides the port; an absolute path needs nothing.
        if (value.empty() || value.front() == '/')
            continue;
        anchored.emplace_back(text.substr(0, sign),
                              (fs::path(startFolder) / value).lexically_normal().string());
    }
    return anchored;
}

std::string EnterWorkingFolder(const std::optional<std::string>& option,
                               const EnvironmentReader& environment) {
    const std::string working = ChooseWorkingFolder(option, environment);
    SeedWorkingFolder(FindShippedFolder(ProgramFileFolder()), working);
    if (::chdir(working.c_str()) != 0)
        throw WorkingFolderError("Cannot enter the working folder \"" + working + "\". " +
                                 std::strerror(errno));
    return working;
}

} // namespace ln

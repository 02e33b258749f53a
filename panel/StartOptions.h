// The LN4300 program's command line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ln {

struct StartOptions {
    std::optional<std::string> WorkingFolder; // --workdir DIR
    bool Help = false;
    bool Version = false;
};

class StartUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Arguments without the program name. Arguments of Qt's own ("-style", "-platform"
// ...) are not ours and are left for Qt; "--workdir DIR" and "--workdir=DIR" both
// work. Throws StartUsageError.
StartOptions ParseStartOptions(const std::vector<std::string>& args);

std::string StartHelpText();

} // namespace ln

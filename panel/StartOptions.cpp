#include "panel/StartOptions.h"

#include "panel/WorkingFolder.h"

namespace ln {

StartOptions ParseStartOptions(const std::vector<std::string>& args) {
    StartOptions options;
    const std::string workdir = "--workdir";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == workdir) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw StartUsageError(workdir + " needs a folder");
            options.WorkingFolder = args[++i];
        } else if (arg.rfind(workdir + "=", 0) == 0) {
            if (arg.size() == workdir.size() + 1)
                throw StartUsageError(workdir + " needs a folder");
            options.WorkingFolder = arg.substr(workdir.size() + 1);
        } else if (arg.rfind("--", 0) == 0) {
            // Qt's options start with one dash; a double one is meant for us.
            throw StartUsageError("unknown option '" + arg + "' (see --help)");
        }
    }
    return options;
}

std::string StartHelpText() {
    return std::string(R"(Usage: LN4300 [--workdir DIR] [Qt options]

The LN4300 front panel. It works in a per-user working folder that holds its
settings (Config.dat, AllParam.Par) and its own copy of the shipped files:
${XDG_DATA_HOME:-~/.local/share}/LN4300 unless told otherwise. On start the
files it ships with are copied into that folder where they are missing; files
already there are kept.

Options:
  --workdir DIR   work in DIR instead (created and seeded as above); so two
                  supplies can have two front panels with their own settings.
                  The environment variable )") +
           kWorkingFolderVariable + R"( does the same.
  --version       print the program's version and exit
  -h, --help      this text

Serial ports: SUPPLYLINK_COM<n>=/dev/... names port n; otherwise port n is the
n-th serial device present (USB adapters first). The manual is LN4300.html in
the working folder (Help in the program).
)";
}

} // namespace ln

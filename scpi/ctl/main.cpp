// ln4300-ctl: the supply from the shell.
#include "common/VersionText.h"
#include "ctl/CtlCommands.h"
#include "ctl/RunCommand.h"
#include "process/OptionReader.h"
#include "process/StopSignals.h"

#include <iostream>
#include <unistd.h>

using namespace ln::scpi;

int main(int argc, char** argv) {
    CtlOptions options;
    try {
        options = ParseCtlOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "ln4300-ctl: " << error.what() << "\n";
        return kExitUsage;
    }
    if (options.command == CtlCommand::Help) {
        std::cout << CtlHelpText();
        return kExitOk;
    }
    if (options.command == CtlCommand::Version) {
        std::cout << ln::VersionText("ln4300-ctl") << "\n";
        return kExitOk;
    }
    try {
        const int stopFd = OpenStopSignals();
        const int code = options.command == CtlCommand::Run
                             ? RunSequenceCommand(options, stopFd, std::cout, std::cerr)
                             : RunCtlCommand(options, stopFd, std::cout, std::cerr);
        close(stopFd);
        return code;
    } catch (const std::exception& error) {
        std::cerr << "ln4300-ctl: " << error.what() << "\n";
        return kExitNoSupply;
    }
}

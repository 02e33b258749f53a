// ln4300-scpi: serves one supply to SCPI clients over TCP.
#include "common/VersionText.h"
#include "process/OptionReader.h"
#include "process/StopSignals.h"
#include "server/ServerLoop.h"
#include "server/ServerOptions.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

using namespace ln::scpi;

namespace {

void Log(const std::string& text) {
    std::cerr << "ln4300-scpi: " << text << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    ServerOptions options;
    try {
        options = ParseServerOptions(argc, argv);
    } catch (const UsageError& error) {
        std::cerr << "ln4300-scpi: " << error.what() << "\n";
        return 64;
    }
    if (options.help) {
        std::cout << ServerHelpText();
        return 0;
    }
    if (options.version) {
        std::cout << ln::VersionText("ln4300-scpi") << "\n";
        return 0;
    }
    try {
        const int stopFd = OpenStopSignals();
        Listener listener = OpenListener(options.listen);
        if (!listener.loopback)
            Log("warning: listening on " + listener.address +
                ", which is not a loopback address; SCPI has no authentication, so anyone "
                "who can reach it can drive the supply");
        SupplyController controller(options.controller, Log);
        ScpiServer server(std::move(listener), controller, options.identity, Log, options.limits);
        // The first line on standard output says where to connect (port 0 picks one).
        std::cout << "Listening on " << server.Address() << std::endl;
        controller.Start();
        RunServer(server, controller, stopFd);
        Log("stopping");
        close(stopFd);
    } catch (const std::exception& error) {
        Log(error.what());
        return 1;
    }
    return 0;
}

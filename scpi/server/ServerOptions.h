// The command line of ln4300-scpi.
#pragma once

#include "server/ScpiServer.h"
#include "server/ScpiSession.h"
#include "supply/SupplyController.h"

#include <string>

namespace ln::scpi {

struct ServerOptions {
    std::string listen = "127.0.0.1:5025";
    ControllerOptions controller;
    Identity identity;
    ServerLimits limits;
    bool help = false;
    bool version = false;
};

// Throws UsageError.
ServerOptions ParseServerOptions(int argc, char** argv);
const char* ServerHelpText();

} // namespace ln::scpi

// The server's one loop: the link's descriptor, the sockets and the stop
// descriptor in one poll(), everything on one thread.
#pragma once

#include "server/ScpiServer.h"
#include "supply/SupplyController.h"

namespace ln::scpi {

// Returns when stopFd becomes readable.
void RunServer(ScpiServer& server, SupplyController& controller, int stopFd);

} // namespace ln::scpi

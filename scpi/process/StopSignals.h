// SIGINT and SIGTERM as a descriptor that becomes readable, so the programs end
// from their loop, closing the port and sockets as on any other way out.
// Call before the link is created: its threads inherit the blocked signals and
// so never take them.
#pragma once

namespace ln::scpi {

// Returns the descriptor; throws std::system_error when it cannot be made.
int OpenStopSignals();

} // namespace ln::scpi

// The server's listening socket: "ADDR:PORT" ("127.0.0.1:5025", "[::1]:5025",
// "0.0.0.0:5025", "localhost:5025"; port 0 picks a free one).
#pragma once

#include <stdexcept>
#include <string>

namespace ln::scpi {

class ListenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Listener {
    int fd = -1;          // non-blocking, listening
    std::string address;  // what it is bound to, e.g. "127.0.0.1:5025"
    bool loopback = true; // reachable from this machine only
};

// Throws ListenError with a message for the user.
Listener OpenListener(const std::string& spec);

// Splits "ADDR:PORT" / "[ADDR]:PORT"; false when it is not of that form.
bool SplitHostPort(const std::string& spec, std::string& host, std::string& port);

} // namespace ln::scpi

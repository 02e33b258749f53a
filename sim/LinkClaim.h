// Which running simulator serves a link path. The claim is an abstract local
// socket named after the path's absolute form: the system drops it when its
// process ends, however it ends, so the leftover link of a crashed simulator can
// be replaced while a link that another simulator still serves cannot.
#pragma once

#include <string>

namespace ln::sim {

class LinkClaim {
public:
    // Throws PseudoTerminalError when another running simulator holds the path.
    explicit LinkClaim(const std::string& linkPath);
    ~LinkClaim();
    LinkClaim(const LinkClaim&) = delete;
    LinkClaim& operator=(const LinkClaim&) = delete;

private:
    int socket_ = -1;
};

} // namespace ln::sim

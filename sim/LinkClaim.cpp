#include "sim/LinkClaim.h"

#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ln::sim {

namespace {

// The same file reached as "COM1", "./COM1" or through a linked folder must give
// the same claim: the folder is resolved, the last part is kept as it is (it is
// the link itself, which may or may not exist yet).
std::string AbsoluteLinkPath(const std::string& linkPath) {
    const auto slash = linkPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : linkPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? linkPath : linkPath.substr(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr)
        return linkPath;
    return std::string(resolved) + "/" + name;
}

// Abstract socket names are short; a path of any length maps to a fixed-size name.
std::string ClaimName(const std::string& absolutePath) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : absolutePath) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "ln4300-sim link %016llx",
                  static_cast<unsigned long long>(hash));
    return name;
}

} // namespace

LinkClaim::LinkClaim(const std::string& linkPath) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        throw PseudoTerminalError("cannot claim the link " + linkPath + ": " +
                                  std::strerror(errno));
    const std::string name = ClaimName(AbsoluteLinkPath(linkPath));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading NUL puts the name in the abstract namespace: no file, nothing left behind.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int reason = errno;
        ::close(socket_);
        if (reason == EADDRINUSE)
            throw PseudoTerminalError("the link " + linkPath +
                                      " is in use by another running simulator; stop that one "
                                      "or choose another --link path");
        throw PseudoTerminalError("cannot claim the link " + linkPath + ": " +
                                  std::strerror(reason));
    }
}

LinkClaim::~LinkClaim() {
    ::close(socket_);
}

} // namespace ln::sim

#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ln::sim {

namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::string ReadLinkTarget(const std::string& path) {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (length < 0)
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace

PseudoTerminal::PseudoTerminal(const std::string& linkPath) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        throw PseudoTerminalError(SystemError("cannot open a pseudo-terminal"));
    try {
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw PseudoTerminalError(SystemError("cannot unlock the pseudo-terminal"));
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) != 0)
            throw PseudoTerminalError(SystemError("cannot name the pseudo-terminal"));
        slavePath_ = name;

        // Until the program opens the port and sets its own line mode, the slave
        // must not echo our replies back to us or cook them.
        termios tio{};
        if (::tcgetattr(master_, &tio) != 0)
            throw PseudoTerminalError(SystemError("cannot read the line settings"));
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        if (::tcsetattr(master_, TCSANOW, &tio) != 0)
            throw PseudoTerminalError(SystemError("cannot set the line settings"));

        const int flags = ::fcntl(master_, F_GETFL);
        if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
            throw PseudoTerminalError(SystemError("cannot make the terminal non-blocking"));

        if (!linkPath.empty()) {
            claim_ = std::make_unique<LinkClaim>(linkPath);
            struct stat info {};
            if (::lstat(linkPath.c_str(), &info) == 0) {
                if (!S_ISLNK(info.st_mode))
                    throw PseudoTerminalError("cannot create the link " + linkPath +
                                              ": a file that is not a link is in the way");
                if (::unlink(linkPath.c_str()) != 0)
                    throw PseudoTerminalError(SystemError("cannot replace the link " + linkPath));
            }
            if (::symlink(slavePath_.c_str(), linkPath.c_str()) != 0)
                throw PseudoTerminalError(SystemError("cannot create the link " + linkPath));
            linkPath_ = linkPath;
        }
    } catch (...) {
        ::close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    RemoveLink();
    if (master_ >= 0)
        ::close(master_);
}

bool PseudoTerminal::HungUp() const {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return false;
    return (p.revents & POLLHUP) != 0;
}

void PseudoTerminal::RemoveLink() {
    if (linkPath_.empty())
        return;
    // Another simulator may have taken the name over since; leave its link alone.
    if (ReadLinkTarget(linkPath_) == slavePath_)
        ::unlink(linkPath_.c_str());
    linkPath_.clear();
    claim_.reset();
}

} // namespace ln::sim

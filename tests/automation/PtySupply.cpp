#include "PtySupply.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace automationtest {

PtySupply::PtySupply(int port) : port_(port) {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name;
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::setenv(("SUPPLYLINK_COM" + std::to_string(port_)).c_str(), slavePath_.c_str(), 1);
}

PtySupply::~PtySupply() {
    ::unsetenv(("SUPPLYLINK_COM" + std::to_string(port_)).c_str());
    ::close(master_);
    ::close(slave_);
}

void PtySupply::Write(const std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(master_, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw std::runtime_error("write to the pty master failed");
        done += static_cast<std::size_t>(put);
    }
}

Bytes PtySupply::Read(std::size_t count, std::chrono::milliseconds timeout) {
    Bytes out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::uint8_t buffer[256];
        const ssize_t got = ::read(master_, buffer, std::min(sizeof buffer, count - out.size()));
        if (got <= 0)
            break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

} // namespace automationtest

#include "BenchSupply.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace linkbench {

Pty::Pty() {
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath = name;
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
}

Pty::~Pty() {
    if (master >= 0)
        ::close(master);
    if (slave >= 0)
        ::close(slave);
}

void MapCom1(const Pty& pty) {
    ::setenv("SUPPLYLINK_COM1", pty.slavePath.c_str(), 1);
}

void PumpUntil(supplylink::TSupplyLinkX& link, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd fd{link.EventFd(), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count()) + 1) > 0)
            link.Dispatch();
    }
}

bool ReadExactly(int fd, std::uint8_t* bytes, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, bytes + got, n - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t n) {
    std::size_t put = 0;
    while (put < n) {
        const ssize_t w = ::write(fd, bytes + put, n - put);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        put += static_cast<std::size_t>(w);
    }
    return true;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(
        values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

} // namespace linkbench

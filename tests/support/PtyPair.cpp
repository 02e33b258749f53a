#include "PtyPair.h"

#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace ln::test {

PtyPair::PtyPair() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name;
    // Until the control sets the line up, keep the slave from echoing what the
    // supply side writes.
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
}

PtyPair::~PtyPair() {
    CloseMaster();
    CloseSlave();
}

void PtyPair::CloseMaster() {
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void PtyPair::CloseSlave() {
    if (slave_ >= 0)
        ::close(slave_);
    slave_ = -1;
}

void PtyPair::Write(const std::uint8_t* bytes, std::size_t count) {
    if (!WriteAll(master_, bytes, count))
        throw std::runtime_error("write to pty master failed");
}

Bytes PtyPair::Read(std::size_t count, std::chrono::milliseconds timeout) {
    return ReadWithin(master_, count, timeout);
}

Bytes PtyPair::Drain(std::chrono::milliseconds window) {
    return Read(1 << 20, window);
}

} // namespace ln::test

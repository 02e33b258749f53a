#include "LinkTestSupport.h"

#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace linktest {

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
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyPair::CloseMaster() {
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void PtyPair::Write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw std::runtime_error("write to pty master failed");
        done += static_cast<std::size_t>(put);
    }
}

Bytes PtyPair::Read(std::size_t count, std::chrono::milliseconds timeout) {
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
        std::uint8_t buffer[4096];
        const std::size_t want = std::min(sizeof buffer, count - out.size());
        const ssize_t got = ::read(master_, buffer, want);
        if (got <= 0)
            break;
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

Bytes PtyPair::Drain(std::chrono::milliseconds window) {
    return Read(1 << 20, window);
}

bool PumpUntil(supplylink::TSupplyLinkX& link, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return done();
        pollfd fd{link.EventFd(), POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 50))) > 0)
            link.Dispatch();
    }
    return true;
}

void PumpFor(supplylink::TSupplyLinkX& link, std::chrono::milliseconds window) {
    PumpUntil(
        link, [] { return false; }, window);
}

LinkUnderTest::LinkUnderTest(std::map<int, std::string> portMap,
                             std::function<bool(int, supplylink::LineCounters&)> readLineCounters)
    : ports(std::make_shared<std::map<int, std::string>>(std::move(portMap))) {
    supplylink::LinkEnvironment environment;
    environment.readLineCounters = std::move(readLineCounters);
    environment.clock = clock;
    environment.resolvePort = [table = ports](int port) {
        const auto found = table->find(port);
        return found == table->end() ? std::string() : found->second;
    };
    link = std::make_unique<supplylink::TSupplyLinkX>(environment);
    link->SetReportHandler([this] { reports.push_back(link->GetPowerNewDataFlag()); });
    link->SetMessageHook([this](const std::string& text) { messages.push_back(text); });
}

void LinkUnderTest::Advance(std::chrono::milliseconds total, std::chrono::milliseconds step) {
    for (auto passed = 0ms; passed < total; passed += step) {
        clock->Advance(step);
        link->Dispatch();
    }
}

} // namespace linktest

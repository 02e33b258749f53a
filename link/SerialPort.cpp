#include "SerialPort.h"

#include "TerminalSettings.h"
#include "Trace.h"

#include "common/LineSpeed.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace supplylink {

namespace {

constexpr const char* kAlreadyOpen = "This serial port already opened";
constexpr const char* kOpenFailed = "Error opening serial port";
constexpr const char* kNotTerminal = "File handle is not a comm handle ";
constexpr const char* kSetupFailed = "Cannot setup comm buffer";
constexpr const char* kNoEvent = "Unable to create event";
constexpr const char* kNoReadThread = "Unable to create read thread";
constexpr const char* kNoWriteThread = "Unable to create write thread";

bool IsHangupError(int error) {
    return error != EAGAIN && error != EWOULDBLOCK && error != EINTR;
}

timespec ToTimespec(std::chrono::nanoseconds wait) {
    if (wait.count() < 0)
        wait = std::chrono::nanoseconds(0);
    timespec spec{};
    spec.tv_sec = static_cast<time_t>(wait.count() / 1000000000);
    spec.tv_nsec = static_cast<long>(wait.count() % 1000000000);
    return spec;
}

} // namespace

SerialPort::SerialPort(Handlers handlers, CounterReader readCounters)
    : handlers_(std::move(handlers)), readCounters_(std::move(readCounters)) {
    if (!readCounters_)
        readCounters_ = ReadDriverCounters;
}

SerialPort::~SerialPort() {
    Close();
}

void SerialPort::SetBaudRate(int baud) {
    if (!ln::LineSpeedAccepted(baud))
        throw SerialError(ln::RefusedLineSpeedText(baud), ErrorKind::PortSettings);
    if (fd_ >= 0 && !hungUp_.load() && !ApplyBaudRate(fd_, baud)) {
        const int error = errno;
        throw SerialError("The serial port does not accept " + std::to_string(baud) + " baud",
                          ErrorKind::PortSettings, error);
    }
    baud_ = baud;
}

void SerialPort::Open() {
    try {
        OpenDevice();
    } catch (const SerialError& error) {
        if (trace::On())
            trace::Line("open " + device_ + " failed: " + error.what() +
                        (error.Errno() != 0 ? ": " + ErrnoText(error.Errno()) : std::string()));
        throw;
    }
    if (trace::On())
        trace::Line("open " + device_ + " " + std::to_string(baud_) + " baud parity " +
                    std::to_string(parity_));
}

void SerialPort::OpenDevice() {
    if (fd_ >= 0) {
        if (!hungUp_.load())
            throw SerialError(kAlreadyOpen, ErrorKind::PortBusy);
        Close(); // the device went away; release what is left before opening again
    }

    const int fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw SerialError(kOpenFailed, OpenErrorKind(error), error);
    }
    auto fail = [fd](const char* text, ErrorKind kind, int error) {
        ::close(fd);
        throw SerialError(text, kind, error);
    };

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !::isatty(fd))
        fail(kNotTerminal, ErrorKind::PortNotSerial, ENOTTY);
    // The advisory lock refuses a second holder even for root, which the
    // terminal's exclusive mode does not; a second open by this very process
    // (another open file description) is refused as well. The lock's own
    // EWOULDBLOCK would read "try again"; the port is simply busy.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fail(kOpenFailed, ErrorKind::PortBusy, EBUSY);
    ::ioctl(fd, TIOCEXCL);
    if (!ApplyLineSettings(fd, baud_, parity_))
        fail(kSetupFailed, ErrorKind::PortSettings, errno);
    const int modemLines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &modemLines); // pseudo-terminals have no modem lines
    ::tcflush(fd, TCIOFLUSH);

    const int stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stopFd < 0)
        fail(kNoEvent, ErrorKind::NoResources, errno);

    fd_ = fd;
    stopFd_ = stopFd;
    hungUp_ = false;
    stopping_ = false;
    ++openCount_;
    haveCounters_ = readCounters_(fd_, counters_);

    try {
        reader_ = std::thread(&SerialPort::ReaderLoop, this);
    } catch (const std::system_error& error) {
        ReleaseFds();
        throw SerialError(kNoReadThread, ErrorKind::NoResources, error.code().value());
    }
    try {
        writer_ = std::thread(&SerialPort::WriterLoop, this);
    } catch (const std::system_error& error) {
        Close();
        throw SerialError(kNoWriteThread, ErrorKind::NoResources, error.code().value());
    }
}

void SerialPort::Close() {
    if (fd_ < 0)
        return;
    if (trace::On())
        trace::Line("close " + device_);
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        stopping_ = true;
    }
    writeReady_.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    ::tcflush(fd_, TCIOFLUSH);
    if (reader_.joinable())
        reader_.join();
    if (writer_.joinable())
        writer_.join();
    {
        std::lock_guard<std::mutex> lock(blockMutex_);
        openBlock_.clear(); // pending bytes are discarded
    }
    writeQueue_.clear();
    queuedBytes_ = 0;
    pendingWriteError_ = 0;
    writerBusy_ = false;
    ::ioctl(fd_, TIOCNXCL);
    ReleaseFds();
}

void SerialPort::ReleaseFds() {
    if (fd_ >= 0)
        ::close(fd_); // also drops the advisory lock
    if (stopFd_ >= 0)
        ::close(stopFd_);
    fd_ = -1;
    stopFd_ = -1;
}

SerialPort::WriteResult SerialPort::Write(const std::uint8_t* bytes, std::size_t count) {
    if (!IsOpen())
        return WriteResult::NotOpen;
    if (count == 0)
        return WriteResult::NothingToSend;
    bool wakeWriter = false;
    {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (pendingWriteError_ != 0) {
            lastWriteError_ = pendingWriteError_;
            pendingWriteError_ = 0;
            if (trace::On())
                trace::Line("write to " + device_ + " failed: " + ErrnoText(lastWriteError_));
            return WriteResult::WriteFailed;
        }
        if (count > kWriteQueueLimit - queuedBytes_) {
            if (trace::On())
                trace::Line("write to " + device_ + " refused: " + std::to_string(queuedBytes_) +
                            " bytes still queued");
            return WriteResult::QueueFull;
        }
        // With nothing ahead of it the frame goes out from here: waking the
        // writer for every frame cost more than the frame. The writer takes
        // what the line does not accept at once.
        std::size_t sent = 0;
        if (writeQueue_.empty() && !writerBusy_)
            sent = WriteWithoutWaiting(bytes, count);
        if (sent < count) {
            writeQueue_.emplace_back(bytes + sent, bytes + count);
            queuedBytes_ += count - sent;
            wakeWriter = true;
        }
    }
    if (trace::On())
        trace::Bytes("tx", bytes, count);
    if (wakeWriter)
        writeReady_.notify_one();
    return WriteResult::Queued;
}

std::size_t SerialPort::WriteWithoutWaiting(const std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd_, bytes + done, count - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return done;
        // Reported by the next Write(), as a failure of the writer is.
        pendingWriteError_ = put == 0 ? EIO : errno;
        return count;
    }
    return done;
}

std::size_t SerialPort::QueuedBytes() const {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return queuedBytes_;
}

void SerialPort::CheckLineErrors() {
    if (!haveCounters_)
        return;
    LineCounters now;
    if (!readCounters_(fd_, now))
        return;
    const std::uint32_t flags = LineErrorFlags(counters_, now);
    counters_ = now;
    if (flags != 0 && handlers_.onLineError)
        handlers_.onLineError(flags);
}

void SerialPort::ReportHangup() {
    hungUp_ = true;
    if (handlers_.onHangup)
        handlers_.onHangup(openCount_);
}

void SerialPort::DeliverOpenBlockLocked() {
    if (openBlock_.empty())
        return;
    Block done;
    done.swap(openBlock_);
    if (handlers_.onBlock)
        handlers_.onBlock(std::move(done));
}

bool SerialPort::TakeQuietBlock(Block& block) {
    std::lock_guard<std::mutex> lock(blockMutex_);
    if (openBlock_.empty() || std::chrono::steady_clock::now() < quietEnd_)
        return false;
    block.swap(openBlock_);
    openBlock_.clear();
    return true;
}

void SerialPort::ReaderLoop() {
    using Clock = std::chrono::steady_clock;
    const bool ownerWaitsForQuiet = static_cast<bool>(handlers_.onBlockOpen);
    std::uint8_t buffer[kBlockLimit];

    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        timespec wait{};
        const timespec* timeout = nullptr; // nothing pending: wait for the first byte
        std::size_t room = kBlockLimit;
        {
            std::lock_guard<std::mutex> lock(blockMutex_);
            if (!openBlock_.empty() && !ownerWaitsForQuiet) {
                const auto remaining = quietEnd_ - Clock::now();
                if (remaining <= Clock::duration::zero()) {
                    DeliverOpenBlockLocked();
                    continue;
                }
                wait = ToTimespec(remaining);
                timeout = &wait;
            }
            room -= openBlock_.size();
        }
        const int ready = ::ppoll(fds, 2, timeout, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break; // cannot wait any more; Close() still cleans up
        }
        if (fds[1].revents != 0)
            return; // Close(): pending bytes are discarded
        if (ready == 0 || fds[0].revents == 0)
            continue;

        // The owner may end the block meanwhile; then this read is only smaller.
        const ssize_t got = ::read(fd_, buffer, room);
        if (got > 0) {
            const auto now = Clock::now();
            std::lock_guard<std::mutex> lock(blockMutex_);
            // The owner has not come for a block whose quiet time passed before
            // these bytes: it ended all the same.
            if (!openBlock_.empty() && now >= quietEnd_)
                DeliverOpenBlockLocked();
            openBlock_.insert(openBlock_.end(), buffer, buffer + got);
            quietEnd_ = now + kReadInterval;
            CheckLineErrors();
            if (openBlock_.size() >= kBlockLimit)
                DeliverOpenBlockLocked();
            else if (ownerWaitsForQuiet)
                handlers_.onBlockOpen(quietEnd_);
            continue;
        }
        const bool lineGone = got == 0 || IsHangupError(errno) ||
                              (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (lineGone)
            break;
    }
    {
        std::lock_guard<std::mutex> lock(blockMutex_);
        DeliverOpenBlockLocked();
    }
    ReportHangup();
}

int SerialPort::WriteAll(const Block& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd fds[2] = {{fd_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return errno;
            if (fds[1].revents != 0)
                return -1;
            if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return EIO;
            continue;
        }
        return put == 0 ? EIO : errno;
    }
    return 0;
}

void SerialPort::WriterLoop() {
    for (;;) {
        Block next;
        {
            std::unique_lock<std::mutex> lock(writeMutex_);
            writeReady_.wait(lock, [this] { return stopping_.load() || !writeQueue_.empty(); });
            if (stopping_.load())
                return;
            next = std::move(writeQueue_.front());
            writeQueue_.pop_front();
            queuedBytes_ -= next.size();
            writerBusy_ = true;
        }
        const int error = WriteAll(next);
        if (error < 0)
            return; // Close()
        std::lock_guard<std::mutex> lock(writeMutex_);
        writerBusy_ = false;
        if (error > 0) {
            // What is queued was meant to follow the lost block; sending it
            // now would hand the supply a stream with a hole in it.
            writeQueue_.clear();
            queuedBytes_ = 0;
            pendingWriteError_ = error;
        }
    }
}

} // namespace supplylink

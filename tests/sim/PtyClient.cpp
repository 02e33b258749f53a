/*
 * Opens a simulator terminal the way the link does, raw and non-blocking, and writes each frame
 * with a single write. Replies are grouped into Blocks, each a run of bytes that ends after a
 * quiet gap. Exchange combines Send, ReadBlock and ToFrame. Failures during the exchange are
 * reported to gtest without ending the test.
 */
#include "PtyClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace ln::test {

namespace {

// Rounds up, so a wait of less than a millisecond does not become 0, which would make poll return
// at once. A deadline already in the past gives 0.
int RemainingMs(Clock::time_point until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, left));
}

} // namespace

PtyClient::PtyClient(const std::string& path, bool flush) {
    // O_NONBLOCK means a read after poll returns what is there instead of waiting. O_NOCTTY keeps
    // the terminal from becoming the test's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    // cfmakeraw turns off echo, line buffering and character translation, so frame bytes pass
    // through unchanged. The return codes of these calls are not checked.
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
    if (flush)
        ::tcflush(fd_, TCIOFLUSH);
}

PtyClient::~PtyClient() {
    Close();
}

void PtyClient::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void PtyClient::Send(const supplylink::Frame& frame) {
    SendBytes(std::vector<std::uint8_t>(frame.begin(), frame.end()));
}

// Anything other than a complete single write throws.
void PtyClient::SendBytes(const std::vector<std::uint8_t>& bytes) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("short write to the terminal");
}

// The first byte must arrive within `wait`. After each read the deadline becomes now plus `gap`,
// so the block ends at the first quiet spell of that length. For example, bytes at 0 and 50 ms
// with nothing afterwards make one block that ends at 150 ms. If nothing arrives at all, the
// result is nullopt.
std::optional<Block> PtyClient::ReadBlock(Clock::duration wait, Clock::duration gap) {
    std::optional<Block> block;
    auto until = Clock::now() + wait;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(until));
        // A hang-up without readable data also ends the block.
        if (ready <= 0 || !(p.revents & POLLIN))
            return block;
        std::uint8_t buffer[1024];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0)
            return block;
        const auto now = Clock::now();
        if (!block) {
            block.emplace();
            block->first = now;
        }
        block->last = now;
        block->bytes.insert(block->bytes.end(), buffer, buffer + got);
        until = now + gap;
    }
}

// Stops at the first call that finds no block starting within `quiet`, so every block returned was
// followed by less than `quiet` of silence.
std::vector<Block> PtyClient::ReadBlocks(Clock::duration quiet) {
    std::vector<Block> blocks;
    while (auto block = ReadBlock(quiet))
        blocks.push_back(std::move(*block));
    return blocks;
}

// A missing reply adds a non-fatal failure showing the query in hex, and returns a
// value-initialized frame.
supplylink::Frame PtyClient::Exchange(const supplylink::Frame& frame) {
    Send(frame);
    const auto block = ReadBlock();
    if (!block) {
        ADD_FAILURE() << "no reply to " << supplylink::ToHex(frame.data(), frame.size());
        return {};
    }
    return ToFrame(*block);
}

// A size other than a frame's is recorded as a failure, but a frame is still returned. A short
// block leaves the rest zeroed, and a long block is cut off at the frame size.
supplylink::Frame ToFrame(const Block& block) {
    supplylink::Frame frame{};
    EXPECT_EQ(block.bytes.size(), supplylink::kFrameSize)
        << supplylink::ToHex(block.bytes.data(), block.bytes.size());
    std::copy_n(block.bytes.begin(), std::min(block.bytes.size(), frame.size()), frame.begin());
    return frame;
}

} // namespace ln::test

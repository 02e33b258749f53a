#include "SerialPort.h"
#include "LinkTestSupport.h"
#include "TerminalSettings.h"

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ln::test;
using supplylink::LineCounters;
using supplylink::SerialError;
using supplylink::SerialPort;

// Collects what the reader thread hands over.
struct Received {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Bytes> blocks;
    std::vector<std::uint32_t> errors;
    int hangups = 0;

    SerialPort::Handlers Handlers() {
        return {[this](SerialPort::Block block) {
                    std::lock_guard<std::mutex> lock(mutex);
                    blocks.push_back(std::move(block));
                    changed.notify_all();
                },
                [this](std::uint32_t flags) {
                    std::lock_guard<std::mutex> lock(mutex);
                    errors.push_back(flags);
                    changed.notify_all();
                },
                [this](std::uint64_t) {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++hangups;
                    changed.notify_all();
                },
                nullptr};
    }
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, done);
    }
};

std::string OpenError(SerialPort& port) {
    try {
        port.Open();
    } catch (const SerialError& error) {
        return error.what();
    }
    return "";
}

TEST(SerialPortOpen, FailuresCarryTheTextsAndHoldNothing) {
    PtyPair pty;
    PtyPair lockedPty;
    const int holder = ::open(lockedPty.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    char file[] = "/tmp/linkportXXXXXX";
    const int fileFd = ::mkstemp(file);

    const struct {
        std::string device;
        std::string error;
    } cases[] = {
        {"/dev/nonexistent-serial", "Error opening serial port"},
        {file, "File handle is not a comm handle "},
        {"/dev/null", "File handle is not a comm handle "},
        {lockedPty.SlavePath(), "Error opening serial port"}, // another program holds it
    };
    Received received;
    for (const auto& c : cases) {
        SerialPort port(received.Handlers());
        port.SetDevice(c.device);
        EXPECT_EQ(OpenError(port), c.error) << c.device;
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.Write(reinterpret_cast<const std::uint8_t*>("x"), 1),
                  SerialPort::WriteResult::NotOpen);
    }
    ::close(holder);
    ::close(fileFd);
    ::unlink(file);

    // Held by this process through another port object, or opened twice.
    SerialPort first(received.Handlers());
    first.SetDevice(pty.SlavePath());
    ASSERT_EQ(OpenError(first), "");
    EXPECT_EQ(OpenError(first), "This serial port already opened");
    SerialPort second(received.Handlers());
    second.SetDevice(pty.SlavePath());
    EXPECT_EQ(OpenError(second), "Error opening serial port");

    // Released on close: the other one gets it now.
    first.Close();
    EXPECT_EQ(OpenError(second), "");
}

TEST(SerialPortOpen, SetsARawLineWithInputFlowControlOnly) {
    PtyPair pty;
    Received received;
    SerialPort port(received.Handlers());
    port.SetDevice(pty.SlavePath());
    port.Open();

    termios t{};
    ASSERT_EQ(::tcgetattr(pty.SlaveFd(), &t), 0);
    EXPECT_TRUE(t.c_iflag & IXOFF);
    const tcflag_t mustBeClear[] = {IXON,   IXANY,  ICRNL,  INLCR, IGNCR, IGNBRK,
                                    BRKINT, PARMRK, ISTRIP, INPCK, IGNPAR};
    for (tcflag_t flag : mustBeClear)
        EXPECT_FALSE(t.c_iflag & flag) << std::hex << flag;
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
}

TEST(SerialPortSettings, ParityValuesMapToTheLineFlags) {
    const struct {
        std::uint8_t parity;
        tcflag_t expected;
    } cases[] = {
        {0, 0},
        {1, PARENB | PARODD},
        {2, PARENB},
        {3, PARENB | PARODD | CMSPAR},
        {4, PARENB | CMSPAR},
        {9, 0},
    };
    for (const auto& c : cases) {
        termios t{};
        t.c_cflag = PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CS5;
        supplylink::ComposeLineSettings(t, c.parity);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.expected) << int(c.parity);
        EXPECT_EQ(t.c_cflag & (CSTOPB | CRTSCTS | CSIZE), static_cast<tcflag_t>(CS8));
    }
}

TEST(SerialPortSettings, BaudRateAppliesAtOnceWhileOpen) {
    PtyPair pty;
    Received received;
    SerialPort port(received.Handlers());
    port.SetDevice(pty.SlavePath());
    port.Open();
    port.SetBaudRate(19200);
    termios t{};
    ::tcgetattr(pty.SlaveFd(), &t);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_NO_THROW(port.SetBaudRate(250000)); // no Bnnn constant for this one
    EXPECT_THROW(port.SetBaudRate(0), SerialError);
    EXPECT_EQ(port.BaudRate(), 250000);
}

struct OpenPort : ::testing::Test {
    void SetUp() override {
        port.SetDevice(pty.SlavePath());
        port.Open();
    }
    PtyPair pty;
    Received received;
    SerialPort port{received.Handlers()};
};

TEST_F(OpenPort, EveryByteValueArrivesAsData) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    pty.Write(all);
    ASSERT_TRUE(received.WaitFor([&] { return !received.blocks.empty(); }));
    EXPECT_EQ(received.blocks, std::vector<Bytes>{all});

    // And the other way: nothing is translated on output either.
    ASSERT_EQ(port.Write(all.data(), all.size()), SerialPort::WriteResult::Queued);
    EXPECT_EQ(pty.Read(all.size()), all);
}

TEST_F(OpenPort, ABlockEndsAt1024Bytes) {
    pty.Write(Bytes(1500, 0x55));
    ASSERT_TRUE(received.WaitFor([&] { return received.blocks.size() == 2; }));
    EXPECT_EQ(received.blocks[0].size(), 1024u);
    EXPECT_EQ(received.blocks[1].size(), 476u);
}

TEST_F(OpenPort, PendingInputIsDiscardedOnOpen) {
    port.Close();
    pty.Write(Bytes(10, 0x42));
    port.Open();
    EXPECT_FALSE(received.WaitFor([&] { return !received.blocks.empty(); }, 300ms));
}

TEST_F(OpenPort, LargeWritesArriveWholeAndInOrder) {
    // Far more than the pseudo-terminal buffers, so the writer meets short
    // writes and a full line; the queue holds about one such block, so the
    // sender waits for the writer as a reader drains the other end.
    Bytes expected;
    Bytes arrived;
    std::thread supply([&] { arrived = pty.Read(40 * 4000, 10000ms); });
    for (int chunk = 0; chunk < 40; ++chunk) {
        Bytes bytes(4000);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(chunk * 7 + i);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        SerialPort::WriteResult result;
        while ((result = port.Write(bytes.data(), bytes.size())) ==
                   SerialPort::WriteResult::QueueFull &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(result, SerialPort::WriteResult::Queued);
    }
    supply.join();
    EXPECT_EQ(arrived, expected);
    EXPECT_EQ(port.Write(expected.data(), 0), SerialPort::WriteResult::NothingToSend);
}

TEST_F(OpenPort, ALineThatDoesNotDrainFillsTheQueueToItsBoundAndNoFurther) {
    // Nobody reads the supply's end: the terminal's buffer fills, then the queue.
    const Bytes frame(26, 0x5A);
    std::size_t accepted = 0;
    SerialPort::WriteResult result = SerialPort::WriteResult::Queued;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        result = port.Write(frame.data(), frame.size());
        if (result != SerialPort::WriteResult::Queued)
            break;
        ++accepted;
        if (accepted % 64 == 0)
            std::this_thread::sleep_for(1ms); // let the writer fill the terminal
    }
    ASSERT_EQ(result, SerialPort::WriteResult::QueueFull);
    EXPECT_LE(port.QueuedBytes(), SerialPort::kWriteQueueLimit);
    EXPECT_GT(port.QueuedBytes() + frame.size(), SerialPort::kWriteQueueLimit);

    // Once the line drains, every accepted frame arrives and sends are taken again.
    EXPECT_EQ(pty.Drain(500ms).size(), accepted * frame.size());
    EXPECT_EQ(port.Write(frame.data(), frame.size()), SerialPort::WriteResult::Queued);
}

TEST_F(OpenPort, HangupEndsTheSessionAndClosingStillWorks) {
    pty.Write(Bytes{1, 2, 3});
    ASSERT_TRUE(received.WaitFor([&] { return received.blocks.size() == 1; }));
    pty.CloseMaster();
    ASSERT_TRUE(received.WaitFor([&] { return received.hangups == 1; }));
    EXPECT_FALSE(port.IsOpen());
    const std::uint8_t byte = 0xAA;
    EXPECT_EQ(port.Write(&byte, 1), SerialPort::WriteResult::NotOpen);
    port.Close();
    EXPECT_EQ(received.hangups, 1);
}

TEST(SerialPortQuietTimeByOwner, TheOwnerTakesABlockOnceTheLineWasQuietAndALateOneStillComes) {
    PtyPair pty;
    Received received;
    std::atomic<int> opened{0};
    SerialPort::Handlers handlers = received.Handlers();
    handlers.onBlockOpen = [&](std::chrono::steady_clock::time_point) { ++opened; };
    SerialPort port(handlers);
    port.SetDevice(pty.SlavePath());
    port.Open();
    SerialPort::Block block;

    pty.Write(Bytes{1, 2, 3});
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (opened == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(opened, 1);
    EXPECT_FALSE(port.TakeQuietBlock(block)); // the line has not been quiet long enough
    std::this_thread::sleep_for(SerialPort::kReadInterval + 50ms);
    ASSERT_TRUE(port.TakeQuietBlock(block));
    EXPECT_EQ(block, (Bytes{1, 2, 3}));
    EXPECT_FALSE(port.TakeQuietBlock(block));

    // Not taken before more bytes came: it still ended, and comes through onBlock.
    pty.Write(Bytes{4});
    std::this_thread::sleep_for(SerialPort::kReadInterval + 50ms);
    pty.Write(Bytes{5});
    ASSERT_TRUE(received.WaitFor([&] { return received.blocks.size() == 1; }));
    EXPECT_EQ(received.blocks[0], Bytes{4});
    std::this_thread::sleep_for(SerialPort::kReadInterval + 50ms);
    ASSERT_TRUE(port.TakeQuietBlock(block));
    EXPECT_EQ(block, Bytes{5});
}

TEST(SerialPortLineErrors, CounterIncreasesBecomeFlags) {
    const struct {
        LineCounters after;
        std::uint32_t flags;
    } cases[] = {
        {{0, 0, 0, 1, 0}, 0x08}, {{1, 0, 0, 0, 0}, 0x01}, {{0, 1, 0, 0, 0}, 0x02},
        {{0, 0, 1, 0, 0}, 0x04}, {{0, 0, 0, 0, 1}, 0x10}, {{2, 3, 0, 1, 1}, 0x1B},
        {{0, 0, 0, 0, 0}, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(supplylink::LineErrorFlags(LineCounters{}, c.after), c.flags);
    LineCounters nearWrap;
    nearWrap.frame = 0xFFFFFFFF;
    LineCounters wrapped;
    EXPECT_EQ(supplylink::LineErrorFlags(nearWrap, wrapped), 0x08u);
}

TEST(SerialPortLineErrors, AFramingErrorSeenAfterAReadIsReported) {
    PtyPair pty;
    Received received;
    std::atomic<int> reads{0};
    // The first reading is the baseline at open; later ones show one framing error.
    SerialPort port(received.Handlers(), [&](int, LineCounters& counters) {
        counters = LineCounters{};
        counters.frame = reads++ == 0 ? 0 : 1;
        return true;
    });
    port.SetDevice(pty.SlavePath());
    port.Open();
    pty.Write(Bytes{0x00});
    ASSERT_TRUE(received.WaitFor([&] { return !received.errors.empty(); }));
    EXPECT_EQ(received.errors, std::vector<std::uint32_t>{0x08});
}

} // namespace

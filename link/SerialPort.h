// The serial line to the supply: an exclusive, raw 8-bit port with one reader
// and one writer thread.
//
// The reader groups received bytes into blocks the way the supply's protocol
// expects: a block ends when the line has been quiet for 100 ms after its last
// byte, or when it reaches 1024 bytes. Blocks, line errors and a hang-up are
// handed to the owner through the handlers, called on the reader thread; the
// owner moves them to its own thread. An owner with a loop of its own may wait
// out the quiet time there (onBlockOpen, TakeQuietBlock), so that the reader
// wakes once per reply instead of twice. Write() sends at once when nothing waits
// before it; the writer sends private copies of what the line did not take at
// once, in order, each to completion.
#pragma once

#include "LineErrors.h"
#include "LinkFailure.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace supplylink {

// Failure of Open() or of a setting; what() is the text shown to the user, the
// kind and errno say what the system reported.
class SerialError : public KindedError {
public:
    using KindedError::KindedError;
};

// The line settings that may change; everything else is fixed.
enum : std::uint8_t { kParityNone = 0, kParityOdd, kParityEven, kParityMark, kParitySpace };

class SerialPort {
public:
    using Block = std::vector<std::uint8_t>;
    struct Handlers {
        std::function<void(Block)> onBlock;
        std::function<void(std::uint32_t flags)> onLineError;
        // The device went away; the port no longer counts as open. The argument is
        // OpenCount() of the session that ended.
        std::function<void(std::uint64_t session)> onHangup;
        // Optional. Called after every read that leaves a block open, with the
        // moment it ends if nothing more arrives; the owner then calls
        // TakeQuietBlock() once that moment has passed, and the reader no
        // longer waits for it. A block that the owner has not taken when more
        // bytes arrive after that moment still comes through onBlock, in order.
        // Called with the port's block lock held, like onBlock and onLineError
        // when this is set: they must not call back into the port.
        std::function<void(std::chrono::steady_clock::time_point quietEnd)> onBlockOpen;
    };
    using CounterReader = std::function<bool(int fd, LineCounters&)>;

    static constexpr std::chrono::milliseconds kReadInterval{100};
    static constexpr std::size_t kBlockLimit = 1024;
    // Bytes that may wait for the writer. A host sends one 26-byte frame per
    // tick, so a healthy line never holds more than a few; a line that does not
    // drain (nobody reads it, flow control stuck) reaches this within seconds to
    // minutes and sends fail instead of memory growing without end.
    static constexpr std::size_t kWriteQueueLimit = 4096;

    enum class WriteResult {
        Queued,        // sent, or queued for the writer
        NothingToSend, // count 0
        NotOpen,       // never opened, closed, or hung up
        QueueFull,     // kWriteQueueLimit would be passed; nothing queued
        WriteFailed,   // an earlier queued block could not be written; nothing queued
    };

    explicit SerialPort(Handlers handlers, CounterReader readCounters = nullptr);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void SetDevice(std::string path) { device_ = std::move(path); }
    const std::string& Device() const { return device_; }
    // Applied at once when open; throws SerialError when the line refuses it.
    void SetBaudRate(int baud);
    int BaudRate() const { return baud_; }
    // Applied at the next Open().
    void SetParity(std::uint8_t parity) { parity_ = parity; }
    std::uint8_t Parity() const { return parity_; }

    // Throws SerialError; after a failure no device is held.
    void Open();
    // Stops both threads, discards pending data and releases the device.
    void Close();
    // False once the device hung up, even before Close().
    bool IsOpen() const { return fd_ >= 0 && !hungUp_.load(); }
    // Number of successful opens so far; tells a late hang-up from a current one.
    std::uint64_t OpenCount() const { return openCount_; }
    // Sends, or queues a copy of what the line does not take at once, when the
    // port is open and can take it. A failed write (here or by the writer) is
    // handed out once, by the next Write(), with its errno in LastWriteError();
    // the writes after that are tried again.
    WriteResult Write(const std::uint8_t* bytes, std::size_t count);
    int LastWriteError() const { return lastWriteError_; }
    // Bytes queued and not yet taken by the writer.
    std::size_t QueuedBytes() const;
    // The open block once the line has been quiet for kReadInterval after its
    // last byte; false (and block untouched) before that or with none open.
    bool TakeQuietBlock(Block& block);

private:
    void OpenDevice();
    void ReaderLoop();
    void WriterLoop();
    // 0 when written, -1 when Close() interrupted it, else the errno.
    int WriteAll(const Block& block);
    // With writeMutex_ held: what the line took without blocking; all of it
    // when the write failed (the failure is then pending).
    std::size_t WriteWithoutWaiting(const std::uint8_t* bytes, std::size_t count);
    void CheckLineErrors();
    // With blockMutex_ held: hands the open block to onBlock.
    void DeliverOpenBlockLocked();
    void ReportHangup();
    void ReleaseFds();

    Handlers handlers_;
    CounterReader readCounters_;
    std::string device_;
    int baud_ = 9600;
    std::uint8_t parity_ = kParityNone;

    int fd_ = -1;
    int stopFd_ = -1; // eventfd that wakes both threads for Close()
    std::atomic<bool> hungUp_{false};
    std::atomic<bool> stopping_{false};
    std::uint64_t openCount_ = 0;
    bool haveCounters_ = false; // reader thread only, after Open()
    LineCounters counters_;

    // The block being received: the reader appends, the reader or (with
    // onBlockOpen) the owner ends it.
    std::mutex blockMutex_;
    Block openBlock_;                                  // guarded by blockMutex_
    std::chrono::steady_clock::time_point quietEnd_{}; // guarded by blockMutex_

    std::thread reader_;
    std::thread writer_;
    mutable std::mutex writeMutex_;
    std::condition_variable writeReady_;
    std::deque<Block> writeQueue_; // guarded by writeMutex_
    std::size_t queuedBytes_ = 0;  // guarded by writeMutex_
    int pendingWriteError_ = 0;    // guarded by writeMutex_; set by a failed write
    bool writerBusy_ = false;      // guarded by writeMutex_; a block is on its way out
    int lastWriteError_ = 0;       // owner's thread
};

} // namespace supplylink

// A pseudo-terminal pair whose master end plays the supply. The slave end stays
// open here so that closing the master is the only way the line goes away.
#pragma once

#include "LineBytes.h"

#include <array>
#include <chrono>
#include <string>

namespace ln::test {

using namespace std::chrono_literals;

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int SlaveFd() const { return slave_; }
    int MasterFd() const { return master_; }

    // Throws when the line takes less than all of it.
    void Write(const std::uint8_t* bytes, std::size_t count);
    void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }
    template <std::size_t N> void Write(const std::array<std::uint8_t, N>& frame) {
        Write(frame.data(), frame.size());
    }
    // Up to count bytes, waiting at most timeout for them.
    Bytes Read(std::size_t count, std::chrono::milliseconds timeout = 2000ms);
    // Whatever arrives within the window.
    Bytes Drain(std::chrono::milliseconds window = 150ms);

    void CloseMaster();
    // For a child process that keeps only the supply's end.
    void CloseSlave();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace ln::test

// Cuts a connection's byte stream into lines. A line ends at "\n" (a "\r"
// before it is dropped). A line longer than the limit is not kept: its bytes
// are discarded as they come, so a client cannot make the server hold more
// than the limit, and the line is reported as overrun once its end arrives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ln::scpi {

constexpr std::size_t kMaxLineLength = 4096;

struct InputLine {
    std::string text;     // without the terminator; empty when overrun
    bool overrun = false; // the line was longer than the limit and dropped
};

class LineAssembler {
public:
    explicit LineAssembler(std::size_t maxLength = kMaxLineLength) : maxLength_(maxLength) {}

    // Appends the completed lines found in bytes to `lines`.
    void Feed(std::string_view bytes, std::vector<InputLine>& lines);

    // Bytes of the unfinished line held now (0 while an overrun line is skipped).
    std::size_t Pending() const { return current_.size(); }

private:
    std::size_t maxLength_;
    std::string current_;
    bool skipping_ = false;
};

} // namespace ln::scpi

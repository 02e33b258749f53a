#include "LineAssembler.h"

namespace ln::scpi {

void LineAssembler::Feed(std::string_view bytes, std::vector<InputLine>& lines) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, newline);
        if (!skipping_) {
            // The "\r" of a "\r\n" may still come, so allow for one byte more
            // than the limit until the line is complete.
            if (current_.size() + piece.size() > maxLength_ + 1) {
                skipping_ = true;
                current_.clear();
                current_.shrink_to_fit();
            } else {
                current_.append(piece);
            }
        }
        if (newline == std::string_view::npos)
            return;
        bytes.remove_prefix(newline + 1);
        InputLine line;
        if (!skipping_ && !current_.empty() && current_.back() == '\r')
            current_.pop_back();
        if (skipping_ || current_.size() > maxLength_) {
            line.overrun = true;
        } else {
            line.text = std::move(current_);
        }
        current_.clear();
        skipping_ = false;
        lines.push_back(std::move(line));
    }
}

} // namespace ln::scpi

#include "sim/FrameAssembler.h"

#include <algorithm>

namespace ln::sim {

void FrameAssembler::Feed(const std::uint8_t* data, std::size_t length, Clock::time_point now,
                          AssembledInput& out) {
    if (length == 0)
        return;
    const auto stale = Expire(now);
    out.discarded.insert(out.discarded.end(), stale.begin(), stale.end());
    lastByte_ = now;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = data[i];
        if (partial_.empty() && byte != supplylink::kStartByte) {
            out.discarded.push_back(byte);
            continue;
        }
        partial_.push_back(byte);
        if (partial_.size() == supplylink::kFrameSize) {
            supplylink::Frame frame;
            std::copy(partial_.begin(), partial_.end(), frame.begin());
            out.frames.push_back(frame);
            partial_.clear();
        }
    }
}

std::vector<std::uint8_t> FrameAssembler::Expire(Clock::time_point now) {
    std::vector<std::uint8_t> dropped;
    if (!partial_.empty() && now - lastByte_ >= idleGap_)
        dropped.swap(partial_);
    return dropped;
}

std::optional<Clock::time_point> FrameAssembler::Deadline() const {
    if (partial_.empty())
        return std::nullopt;
    return lastByte_ + idleGap_;
}

} // namespace ln::sim

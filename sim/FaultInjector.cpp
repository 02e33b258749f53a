#include "sim/FaultInjector.h"

namespace ln::sim {

namespace {

bool Hits(unsigned every, std::uint64_t count) {
    return every != 0 && count % every == 0;
}

void AddNote(std::string& note, const std::string& what) {
    note += note.empty() ? what : ", " + what;
}

} // namespace

FaultInjector::FaultInjector(const FaultSettings& settings, unsigned seed)
    : settings_(settings), random_(seed) {}

void FaultInjector::SetSettings(const FaultSettings& settings) {
    // Changing the silence rule re-arms it against the replies counted so far.
    if (settings.SilentAfterSet != settings_.SilentAfterSet ||
        settings.SilentAfter != settings_.SilentAfter || settings.SilentFor != settings_.SilentFor)
        silenceTriggered_ = false;
    settings_ = settings;
}

void FaultInjector::Silence(Clock::time_point now, Clock::duration period) {
    silent_ = true;
    silentUntil_.reset();
    if (period > Clock::duration::zero())
        silentUntil_ = now + period;
}

void FaultInjector::Unsilence() {
    silent_ = false;
    silentUntil_.reset();
}

bool FaultInjector::IsSilent(Clock::time_point now) {
    const bool ruleArmed =
        settings_.SilentAfterSet || settings_.SilentFor > Clock::duration::zero();
    if (ruleArmed && !silenceTriggered_ && replies_ >= settings_.SilentAfter) {
        silenceTriggered_ = true;
        Silence(now, settings_.SilentFor);
    }
    if (silent_ && silentUntil_ && now >= *silentUntil_)
        Unsilence();
    return silent_;
}

std::vector<std::uint8_t> FaultInjector::Garbage(std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(random_));
    return bytes;
}

TxPlan FaultInjector::Plan(const supplylink::Frame& reply, Clock::time_point now) {
    TxPlan plan;
    if (IsSilent(now)) {
        plan.note = "silent";
        return plan;
    }
    const std::uint64_t n = ++replies_;
    if (Hits(settings_.DropEvery, n)) {
        plan.note = "dropped";
        return plan;
    }
    std::vector<std::uint8_t> bytes(reply.begin(), reply.end());
    if (Hits(settings_.CorruptEvery, n)) {
        bytes[supplylink::kFrameSize - 1] ^= 0xFF;
        AddNote(plan.note, "checksum corrupted");
    }
    if (Hits(settings_.DoubleEvery, n)) {
        bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + supplylink::kFrameSize);
        AddNote(plan.note, "sent twice back to back");
    }
    if (Hits(settings_.GarbageEvery, n) && settings_.GarbageBytes > 0) {
        const auto noise = Garbage(settings_.GarbageBytes);
        bytes.insert(bytes.begin(), noise.begin(), noise.end());
        AddNote(plan.note, std::to_string(noise.size()) + " noise bytes in front");
    }
    if (Hits(settings_.SplitEvery, n)) {
        const std::size_t half = bytes.size() / 2;
        plan.chunks.push_back({std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + half), {}});
        plan.chunks.push_back(
            {std::vector<std::uint8_t>(bytes.begin() + half, bytes.end()), settings_.SplitPause});
        AddNote(plan.note, "split with a pause");
    } else {
        plan.chunks.push_back({bytes, {}});
    }
    return plan;
}

} // namespace ln::sim

// When a supply counts as lost and when it is looked for again: one rule for
// every front end. The desktop program counts poll ticks (its timer is the
// clock it has); loop-driven clients count time; both derive from here so
// that the panel and the SCPI server call a supply lost at the same moment.
#pragma once

#include "linkhost/SupplyLinkHost.h"

#include <chrono>

namespace ln::core {

using std::chrono::milliseconds;

// The program polls the supply's status at this interval.
constexpr milliseconds kPollInterval{200};
// More than this many poll ticks without a good reply: the link is lost.
constexpr int kLinkLostAfterTicks = 10;
// The same in time: the tick that declares the loss is the eleventh.
constexpr milliseconds kLinkLostAfter = kPollInterval * (kLinkLostAfterTicks + 1);

// A port search that found nothing is tried again after this pause.
constexpr milliseconds kSearchRetry{2000};
// A port that stays open while the supply is silent this long is given up
// and the supply looked for again (it may answer on another port now).
constexpr milliseconds kReconnectAfter{6000};
// The link's own search over COM1..COM10 is over by then at the latest.
constexpr milliseconds kSearchSpan{11000};

// The link has let its port go (an adapter unplugged, a device that hung up,
// an open that failed) and is not searching: only a new search or open can
// bring the supply back.
inline bool PortGone(const ISupplyLinkHost::LinkState& state) {
    return !state.portOpen && !state.searching;
}

// Whether a supply declared lost is looked for again now. sinceLinking: time
// since the port was last opened or a search started; silentFor: time since
// the last good reply (or since linking, when there was none).
inline bool SearchAgainNow(const ISupplyLinkHost::LinkState& state, milliseconds sinceLinking,
                           milliseconds silentFor, milliseconds searchRetry = kSearchRetry,
                           milliseconds reconnectAfter = kReconnectAfter) {
    if (state.searching)
        return false;
    return (!state.portOpen && sinceLinking >= searchRetry) || silentFor >= reconnectAfter;
}

// Good replies seen on a link, for clients that count time rather than ticks.
class LinkWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit LinkWatch(milliseconds lostAfter = kLinkLostAfter) : lostAfter_(lostAfter) {}

    void GoodReply(Clock::time_point now) {
        answered_ = true;
        lastGoodReply_ = now;
    }
    // Forgets the replies (a new port, a new supply).
    void Reset() { answered_ = false; }

    bool EverAnswered() const { return answered_; }
    Clock::time_point LastGoodReply() const { return lastGoodReply_; }
    // A good reply came within the link-lost time.
    bool Up(Clock::time_point now) const { return answered_ && now - lastGoodReply_ <= lostAfter_; }
    milliseconds LostAfter() const { return lostAfter_; }

private:
    milliseconds lostAfter_;
    bool answered_ = false;
    Clock::time_point lastGoodReply_{};
};

} // namespace ln::core

#include "core/Loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace ln::core {
namespace {

// poll()'s timeout until `when`: rounded up, so a timer never runs early and
// the loop never spins on a deadline a fraction of a millisecond away.
int TimeoutMs(Loop::Clock::time_point when) {
    if (when == Loop::Clock::time_point::max())
        return -1;
    const auto now = Loop::Clock::now();
    if (when <= now)
        return 0;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<long long>(wait, 60 * 60 * 1000));
}

} // namespace

Loop::Loop() {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

Loop::~Loop() {
    close(wakeFd_);
}

Loop::Id Loop::WatchReadable(int fd, Callback onReadable) {
    const Id id = nextId_++;
    watches_.emplace(id, Watch{fd, std::make_shared<Callback>(std::move(onReadable))});
    return id;
}

Loop::Id Loop::CallAt(Clock::time_point when, Callback callback) {
    const Id id = nextId_++;
    timers_.emplace(TimerKey{when, id}, std::make_shared<Callback>(std::move(callback)));
    timerDue_.emplace(id, when);
    return id;
}

void Loop::Cancel(Id id) {
    if (watches_.erase(id) != 0)
        return;
    const auto due = timerDue_.find(id);
    if (due == timerDue_.end())
        return;
    timers_.erase(TimerKey{due->second, id});
    timerDue_.erase(due);
}

Loop::Clock::time_point Loop::NextDeadline() const {
    return timers_.empty() ? Clock::time_point::max() : timers_.begin()->first.first;
}

void Loop::Quit() {
    quit_.store(true);
    const std::uint64_t one = 1;
    // Only the wake-up matters; a full counter already wakes the loop.
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

bool Loop::TakeQuit() {
    return quit_.exchange(false);
}

void Loop::RunOnce(Clock::time_point until) {
    std::vector<pollfd> fds;
    std::vector<Id> ids;
    fds.reserve(watches_.size() + 1);
    ids.reserve(watches_.size());
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& [id, watch] : watches_) {
        fds.push_back({watch.fd, POLLIN, 0});
        ids.push_back(id);
    }
    const int timeout = TimeoutMs(std::min(until, NextDeadline()));
    const int ready = poll(fds.data(), fds.size(), timeout);
    if (ready > 0) {
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if ((fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            // An earlier callback of this round may have cancelled this watch.
            const auto watch = watches_.find(ids[i]);
            if (watch == watches_.end())
                continue;
            const std::shared_ptr<Callback> callback = watch->second.callback;
            (*callback)();
        }
    }
    RunDueTimers();
}

void Loop::RunDueTimers() {
    // Timers added by these callbacks for "now" wait for the next round, so a
    // timer that re-arms itself at interval 0 cannot starve the descriptors.
    const auto now = Clock::now();
    const Id firstNew = nextId_;
    for (auto it = timers_.begin(); it != timers_.end() && it->first.first <= now;) {
        if (it->first.second >= firstNew) {
            ++it;
            continue;
        }
        const std::shared_ptr<Callback> callback = it->second;
        timerDue_.erase(it->first.second);
        timers_.erase(it);
        (*callback)();
        // The callback may have changed the map anywhere: start over.
        it = timers_.begin();
    }
}

bool Loop::RunUntil(const std::function<bool()>& done, Clock::time_point until) {
    while (true) {
        if (done())
            return true;
        if (TakeQuit() || Clock::now() >= until)
            return false;
        RunOnce(until);
    }
}

void Loop::Run() {
    while (!TakeQuit())
        RunOnce(Clock::time_point::max());
}

} // namespace ln::core

// The control's own event queue. Work from other threads (received blocks, line
// errors, hang-ups) is posted here, and timers fall due here; the host watches
// one descriptor and calls Dispatch() on the control's thread, which runs
// everything in the order it arrived. Timers behave like window-message timers:
// periodic, and a tick that comes late is followed by the next regular tick, not
// by a burst of catch-up ticks.
#pragma once

#include "LinkClock.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace supplylink {

class EventLoop {
public:
    using Task = std::function<void()>;
    using TimerId = std::size_t;

    // Throws std::system_error when the descriptors cannot be created.
    explicit EventLoop(std::shared_ptr<const LinkClock> clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Readable while posted work or a due timer waits.
    int Fd() const { return epollFd_; }
    const LinkClock& Clock() const { return *clock_; }

    // Safe from any thread.
    void Post(Task task);

    // Control thread only. A timer starts stopped; starting a running timer
    // leaves its rhythm alone.
    TimerId AddTimer(std::chrono::milliseconds interval, Task onTick);
    void StartTimer(TimerId id);
    void StopTimer(TimerId id);
    bool TimerRunning(TimerId id) const;

    // A moment on the monotonic clock (real time, whatever the control's
    // clock): when it has passed, its task is posted, in order with the work
    // posted before. Added on the control thread before other threads use it;
    // SetDeadline, safe from any thread, replaces the moment still waiting.
    using DeadlineId = std::size_t;
    DeadlineId AddDeadline(Task onDue);
    void SetDeadline(DeadlineId id, std::chrono::steady_clock::time_point at);

    // Runs what was waiting when it was called. A task may call Dispatch()
    // again (a host's nested event loop); each piece of work still runs once.
    void Dispatch();
    // The same, but returns after the first piece of work after which
    // stopAfter() holds; what is left waits, in order, with the descriptor
    // readable. Returns whether work is left.
    bool Dispatch(const std::function<bool()>& stopAfter);

private:
    struct Posted {
        std::uint64_t sequence;
        LinkClock::time_point arrival;
        Task task;
    };
    struct Deadline {
        Task onDue;
        bool waiting = false;
        std::chrono::steady_clock::time_point at{};
    };
    struct Timer {
        std::chrono::milliseconds interval;
        Task onTick;
        bool running = false;
        LinkClock::time_point due{};
    };

    bool TakeNext(std::uint64_t sequenceLimit, LinkClock::time_point timeLimit, Task& task);
    // After a stopped Dispatch(): whether work waits, keeping the descriptor readable for it.
    bool WorkLeft();
    // Sets the timer descriptor to the earliest running timer's moment; without
    // force, only when that moment changed.
    void ArmTimerFdLocked(bool force = false);
    // Clears the descriptor's readiness for what Dispatch() is about to run
    // and posts the deadlines that have passed.
    void TakeReadinessLocked();

    std::shared_ptr<const LinkClock> clock_;
    bool clockIsMonotonic_ = false; // the timer descriptor's own clock
    int epollFd_ = -1;
    int wakeFd_ = -1;  // eventfd: posted work
    int timerFd_ = -1; // timerfd: the earliest running timer or deadline
    mutable std::mutex mutex_;
    std::deque<Posted> posted_;
    std::uint64_t nextSequence_ = 0;
    std::vector<Timer> timers_;
    std::vector<Deadline> deadlines_;
    bool wakeSignalled_ = false; // guarded by mutex_: wakeFd_ holds a signal
    bool timerArmed_ = false;    // guarded by mutex_: timerFd_ waits for armedAt_
    std::chrono::steady_clock::time_point armedAt_{}; // guarded by mutex_
};

} // namespace supplylink

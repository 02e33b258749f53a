// A Qt-free event loop for front ends without a GUI: waits on descriptors
// (each supply client's EventFd, a socket, a stop descriptor) and on the next
// timer deadline, and runs what is ready, all on the calling thread. Several
// supply clients share one loop; each client's events run when its own
// descriptor is readable, so a silent supply never holds up the others.
//
// Typical use, one per supply:
//   core::Loop loop;
//   core::SupplyLinkClient link;
//   loop.WatchReadable(link.EventFd(), [&] { link.Dispatch(); });
//   core::LoopTimer poll(loop, [&] { ...tick... });   // an ISequenceTimer
//   poll.SetInterval(200); poll.SetEnabled(true);
//   loop.Run();                                       // until Quit()
//
// Callbacks may add and cancel watches and timers, their own included.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace ln::core {

class Loop {
public:
    using Clock = std::chrono::steady_clock;
    using Callback = std::function<void()>;
    using Id = std::uint64_t; // never 0, never reused

    // Throws std::system_error when the wake-up descriptor cannot be made.
    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // onReadable runs each round while fd is readable (or hung up: a reader
    // must learn of that too).
    Id WatchReadable(int fd, Callback onReadable);
    // Runs once, in the first round at or after `when`; timers due at the same
    // moment run in the order they were added.
    Id CallAt(Clock::time_point when, Callback callback);
    Id CallAfter(Clock::duration delay, Callback callback) {
        return CallAt(Clock::now() + delay, std::move(callback));
    }
    // A watch or a timer; an id that is gone already is ignored.
    void Cancel(Id id);

    // One round: waits until a descriptor is readable, the next timer is due
    // or `until` comes (whichever is first), then runs every ready watch and
    // every due timer.
    void RunOnce(Clock::time_point until);
    // Rounds until done() holds (checked before each wait), Quit() is called or
    // `until` passes; true when done() held.
    bool RunUntil(const std::function<bool()>& done,
                  Clock::time_point until = Clock::time_point::max());
    // Rounds until Quit().
    void Run();
    // Ends Run/RunUntil after the current round. Safe from any thread and from
    // a signal handler.
    void Quit();

    // The next timer's deadline, or Clock::time_point::max() without one.
    Clock::time_point NextDeadline() const;

private:
    struct Watch {
        int fd;
        std::shared_ptr<Callback> callback; // shared: a callback may cancel itself
    };
    using TimerKey = std::pair<Clock::time_point, Id>;

    void RunDueTimers();
    bool TakeQuit();

    int wakeFd_ = -1;
    std::atomic<bool> quit_{false};
    Id nextId_ = 1;
    std::map<Id, Watch> watches_;
    std::map<TimerKey, std::shared_ptr<Callback>> timers_;
    std::unordered_map<Id, Clock::time_point> timerDue_;
};

} // namespace ln::core

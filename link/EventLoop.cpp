#include "EventLoop.h"

#include <cerrno>
#include <ctime>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

namespace supplylink {

namespace {

int CheckFd(int fd, const char* what) {
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), what);
    return fd;
}

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

EventLoop::EventLoop(std::shared_ptr<const LinkClock> clock) : clock_(std::move(clock)) {
    if (!clock_)
        clock_ = std::make_shared<SteadyLinkClock>();
    clockIsMonotonic_ = dynamic_cast<const SteadyLinkClock*>(clock_.get()) != nullptr;
    try {
        epollFd_ = CheckFd(::epoll_create1(EPOLL_CLOEXEC), "epoll_create1");
        wakeFd_ = CheckFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC), "eventfd");
        timerFd_ = CheckFd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC),
                           "timerfd_create");
        for (int fd : {wakeFd_, timerFd_}) {
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.fd = fd;
            if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event) != 0)
                throw std::system_error(errno, std::generic_category(), "epoll_ctl");
        }
    } catch (...) {
        CloseFd(timerFd_);
        CloseFd(wakeFd_);
        CloseFd(epollFd_);
        throw;
    }
}

EventLoop::~EventLoop() {
    CloseFd(timerFd_);
    CloseFd(wakeFd_);
    CloseFd(epollFd_);
}

void EventLoop::Post(Task task) {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(Posted{nextSequence_++, clock_->Now(), std::move(task)});
    // One signal until Dispatch() takes it, so Dispatch() knows without asking
    // the descriptor whether there is one to take.
    if (wakeSignalled_)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
    wakeSignalled_ = true;
}

EventLoop::TimerId EventLoop::AddTimer(std::chrono::milliseconds interval, Task onTick) {
    std::lock_guard<std::mutex> lock(mutex_);
    Timer timer;
    timer.interval = interval;
    timer.onTick = std::move(onTick);
    timers_.push_back(std::move(timer));
    return timers_.size() - 1;
}

void EventLoop::StartTimer(TimerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Timer& timer = timers_.at(id);
    if (timer.running)
        return;
    timer.running = true;
    timer.due = clock_->Now() + timer.interval;
    ArmTimerFdLocked();
}

void EventLoop::StopTimer(TimerId id) {
    std::lock_guard<std::mutex> lock(mutex_);
    timers_.at(id).running = false;
    ArmTimerFdLocked();
}

bool EventLoop::TimerRunning(TimerId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timers_.at(id).running;
}

EventLoop::DeadlineId EventLoop::AddDeadline(Task onDue) {
    std::lock_guard<std::mutex> lock(mutex_);
    deadlines_.push_back(Deadline{std::move(onDue)});
    return deadlines_.size() - 1;
}

void EventLoop::SetDeadline(DeadlineId id, std::chrono::steady_clock::time_point at) {
    std::lock_guard<std::mutex> lock(mutex_);
    Deadline& deadline = deadlines_.at(id);
    deadline.waiting = true;
    deadline.at = at;
    ArmTimerFdLocked();
}

void EventLoop::ArmTimerFdLocked(bool force) {
    using Steady = std::chrono::steady_clock;
    const Timer* earliest = nullptr;
    for (const Timer& timer : timers_)
        if (timer.running && (!earliest || timer.due < earliest->due))
            earliest = &timer;

    // The injected clock may not be the monotonic one; translate the wait it
    // asks for into a monotonic moment.
    bool armed = earliest != nullptr;
    Steady::time_point at{};
    if (earliest)
        at = clockIsMonotonic_ ? earliest->due
                               : Steady::now() + std::max(earliest->due - clock_->Now(),
                                                          LinkClock::time_point::duration::zero());
    for (const Deadline& deadline : deadlines_)
        if (deadline.waiting && (!armed || deadline.at < at)) {
            at = deadline.at;
            armed = true;
        }

    // On the monotonic clock the descriptor already waits for the right moment
    // when that moment has not changed; another clock may have jumped.
    if (!force && clockIsMonotonic_ && armed == timerArmed_ && (!armed || at == armedAt_))
        return;
    timerArmed_ = armed;
    armedAt_ = at;

    itimerspec spec{};
    if (armed) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(at - Steady::now());
        std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec +
                          std::max<std::int64_t>(wait.count(), 0);
        if (ns <= 0)
            ns = 1;
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1; // all zero would disarm
    }
    ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void EventLoop::TakeReadinessLocked() {
    std::uint64_t value = 0;
    if (wakeSignalled_) {
        // One read empties the counter, however many signals it holds.
        [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &value, sizeof value);
        wakeSignalled_ = false;
    }
    const auto now = std::chrono::steady_clock::now();
    bool passed = false;
    for (Deadline& deadline : deadlines_) {
        if (!deadline.waiting || deadline.at > now)
            continue;
        deadline.waiting = false;
        passed = true;
        // Stamped with its moment, so that it runs before a timer that fell due
        // after it, as work a thread had posted at that moment would.
        posted_.push_back(
            Posted{nextSequence_++, clock_->Now() - (now - deadline.at), deadline.onDue});
    }
    // A descriptor that may have fired stays readable until it is armed again:
    // timerfd_settime() clears the expiries it counted, so it needs no read of
    // its own. One still waiting for its moment needs neither.
    if ((timerArmed_ && now >= armedAt_) || passed || !clockIsMonotonic_)
        ArmTimerFdLocked(true);
}

bool EventLoop::TakeNext(std::uint64_t sequenceLimit, LinkClock::time_point timeLimit, Task& task) {
    std::lock_guard<std::mutex> lock(mutex_);
    Timer* timer = nullptr;
    for (Timer& candidate : timers_)
        if (candidate.running && candidate.due <= timeLimit &&
            (!timer || candidate.due < timer->due))
            timer = &candidate;

    const bool havePosted = !posted_.empty() && posted_.front().sequence < sequenceLimit;
    if (havePosted && (!timer || posted_.front().arrival <= timer->due)) {
        task = std::move(posted_.front().task);
        posted_.pop_front();
        return true;
    }
    if (!timer)
        return false;

    // Reschedule before the tick runs, so a nested Dispatch() from inside the
    // tick does not run it a second time.
    const auto now = clock_->Now();
    timer->due += timer->interval;
    if (timer->due <= now)
        timer->due = now + timer->interval;
    task = timer->onTick;
    ArmTimerFdLocked();
    return true;
}

void EventLoop::Dispatch() {
    Dispatch(nullptr);
}

bool EventLoop::Dispatch(const std::function<bool()>& stopAfter) {
    std::uint64_t sequenceLimit;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TakeReadinessLocked();
        sequenceLimit = nextSequence_;
    }
    const auto timeLimit = clock_->Now();
    Task task;
    while (TakeNext(sequenceLimit, timeLimit, task)) {
        Task run = std::move(task);
        task = nullptr;
        run();
        if (stopAfter && stopAfter())
            return WorkLeft();
    }
    return false;
}

bool EventLoop::WorkLeft() {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = clock_->Now();
    bool left = !posted_.empty();
    for (const Timer& timer : timers_)
        left = left || (timer.running && timer.due <= now);
    // Dispatch() took the signal for this work; give it back, so that a host
    // waiting on the descriptor comes back for it. A due timer keeps the timer
    // descriptor readable by itself.
    if (!posted_.empty() && !wakeSignalled_) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        wakeSignalled_ = true;
    }
    return left;
}

} // namespace supplylink

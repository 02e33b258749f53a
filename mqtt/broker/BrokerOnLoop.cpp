#include "broker/BrokerOnLoop.h"

namespace ln::mqtt {

BrokerOnLoop::BrokerOnLoop(core::Loop& loop, BrokerConnection& broker)
    : loop_(loop), broker_(broker) {}

BrokerOnLoop::~BrokerOnLoop() {
    Disarm();
    loop_.Cancel(timer_);
}

void BrokerOnLoop::Disarm() {
    loop_.Cancel(readWatch_);
    loop_.Cancel(writeWatch_);
    readWatch_ = writeWatch_ = 0;
    fd_ = -1;
}

void BrokerOnLoop::Sync() {
    const int fd = broker_.Socket();
    if (fd != fd_) {
        Disarm();
        fd_ = fd;
        if (fd >= 0)
            readWatch_ = loop_.WatchReadable(fd, [this] {
                broker_.OnReadable();
                Sync();
            });
    }
    const bool wantsWrite = fd >= 0 && broker_.WantsWrite();
    if (wantsWrite && writeWatch_ == 0) {
        writeWatch_ = loop_.WatchWritable(fd, [this] {
            broker_.OnWritable();
            Sync();
        });
    } else if (!wantsWrite && writeWatch_ != 0) {
        loop_.Cancel(writeWatch_);
        writeWatch_ = 0;
    }
    const auto next = broker_.NextDeadline();
    if (timer_ == 0 || next < timerAt_) {
        loop_.Cancel(timer_);
        timerAt_ = next;
        timer_ = loop_.CallAt(next, [this] {
            timer_ = 0;
            broker_.Tick();
            Sync();
        });
    }
}

} // namespace ln::mqtt

#include "panel/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ln {

namespace {

int signalPipe[2] = {-1, -1};
QPointer<QWidget> closeTarget;
bool requested = false;

// Only async-signal-safe work here: the event loop does the rest.
void OnSignal(int number) {
    const char byte = static_cast<char>(number);
    const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    (void)ignored;
}

void OnSignalInLoop() {
    char drained[16];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    if (closeTarget) {
        closeTarget->close();
        return;
    }
    requested = true;
    QCoreApplication::exit(0);
}

} // namespace

void InstallTerminationSignals() {
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier =
        new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { OnSignalInLoop(); });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void CloseOnTerminationSignals(QWidget* window) {
    closeTarget = window;
}

bool TerminationRequested() {
    return requested;
}

} // namespace ln

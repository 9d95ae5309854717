/*
 * Blocks SIGTERM, SIGINT and SIGHUP and reads them from a non-blocking signalfd watched by a
 * QSocketNotifier, so each arrives as TerminationRequested through the event loop.
 */
#include "app/TTerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace orv::app {

namespace {

sigset_t TerminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

} // namespace

void TTerminationSignals::BlockInThisAndNewThreads() {
    const sigset_t signals = TerminationSignals();
    // The mask changes only in the calling thread; threads started afterwards inherit it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
    // Harmless when main() has done it already; a signalfd only sees blocked signals.
    BlockInThisAndNewThreads();
    const sigset_t signals = TerminationSignals();
    // Non-blocking so the read loop ends when the queue is empty instead of stalling the event
    // loop; close-on-exec keeps the descriptor out of started programs.
    SignalDescriptor = ::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    // The signals stay blocked, so they remain pending and never reach the program.
    if (SignalDescriptor < 0) {
        qWarning("cannot watch for termination signals");
        return;
    }
    Notifier = new QSocketNotifier(SignalDescriptor, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadPendingSignals);
}

TTerminationSignals::~TTerminationSignals() {
    // The notifier goes before the descriptor it watches is closed.
    delete Notifier;
    if (SignalDescriptor >= 0)
        ::close(SignalDescriptor);
}

void TTerminationSignals::ReadPendingSignals() {
    // Each read takes one pending signal; the loop drains all of them, since one activation may
    // stand for several.
    signalfd_siginfo info{};
    while (::read(SignalDescriptor, &info, sizeof info) == ssize_t(sizeof info))
        Q_EMIT TerminationRequested(int(info.ssi_signo));
}

} // namespace orv::app

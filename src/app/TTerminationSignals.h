#pragma once
// Turns SIGTERM, SIGINT and SIGHUP (session end, Ctrl+C, a closed terminal) into a Qt signal
// on the user-interface thread, so they end the program the orderly way: the main window
// keeps unsaved changes for the next start instead of asking (see TStartup::Terminate), and
// the configuration database and the single-instance lock are released.
//
// The signals are blocked in every thread and read from a signalfd. Left alone, the Firebird
// client catches SIGTERM and SIGINT itself and shuts its engine down behind the program's
// back; and a signal that lands on one of the engine's threads can leave the later detach
// spinning for ever. Blocked everywhere, a signal reaches neither.

#include <QObject>

class QSocketNotifier;

namespace orv::app {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Blocks the signals in the calling thread and so in every thread it starts later. Call
    // first thing in main(), before the application object starts threads of its own.
    // Programs started from here inherit the block; unblock them in the child if one is
    // ever started.
    static void BlockInThisAndNewThreads();

    // Starts listening; one object per process. Needs a QCoreApplication.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

Q_SIGNALS:
    void TerminationRequested(int signalNumber);

private:
    void ReadPendingSignals();

    int SignalDescriptor = -1;
    QSocketNotifier* Notifier = nullptr; // child
};

} // namespace orv::app

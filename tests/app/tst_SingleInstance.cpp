// Single instance across real processes: a later copy wakes the running one and ends with
// exit code 0; copies started together leave exactly one; a crash leaves nothing that
// blocks the next start. The probe program stands in for the program, so these run fast.

#include "app/TSingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using orv::app::TSingleInstance;

namespace {

constexpr int kTimeoutMs = 15000;

// One copy of the probe program, with everything it printed so far.
class TProbe {
public:
    TProbe(const QString& folder, const QString& key) {
        Process.setProgram(QStringLiteral(ORV_PROBE_PATH));
        Process.setArguments({folder, key});
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process.start();
    }
    ~TProbe() {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished();
        }
    }

    int Count(const QByteArray& line) {
        Output += Process.readAllStandardOutput();
        return int(Output.split('\n').count(line));
    }
    bool Said(const QByteArray& line) { return Count(line) > 0; }
    bool Running() const { return Process.state() != QProcess::NotRunning; }
    bool EndedWithZero() const {
        return Process.state() == QProcess::NotRunning &&
               Process.exitStatus() == QProcess::NormalExit && Process.exitCode() == 0;
    }

    QProcess Process;
    QByteArray Output;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laterStartWakesTheRunningCopy() {
        QTemporaryDir folder;
        TProbe first(folder.path(), QStringLiteral("Orvalon-test"));
        QTRY_VERIFY_WITH_TIMEOUT(first.Said("first"), kTimeoutMs);

        // Twice: the running copy must keep answering after the first wake-up.
        for (int wakeUps = 1; wakeUps <= 2; ++wakeUps) {
            TProbe later(folder.path(), QStringLiteral("Orvalon-test"));
            QVERIFY(later.Process.waitForFinished(kTimeoutMs));
            QVERIFY(later.EndedWithZero());
            QVERIFY(!later.Said("first"));
            QTRY_COMPARE_WITH_TIMEOUT(first.Count("wake-up"), wakeUps, kTimeoutMs);
        }
        QVERIFY(first.Running());
    }

    void nearlySimultaneousStartsLeaveOne() {
        QTemporaryDir folder;
        for (int round = 0; round < 10; ++round) {
            const QString key = QStringLiteral("Orvalon-round-%1").arg(round);
            auto a = std::make_unique<TProbe>(folder.path(), key);
            auto b = std::make_unique<TProbe>(folder.path(), key);
            QTRY_VERIFY_WITH_TIMEOUT(!a->Running() || !b->Running(), kTimeoutMs);
            TProbe& loser = a->Running() ? *b : *a;
            TProbe& winner = a->Running() ? *a : *b;
            QVERIFY2(loser.EndedWithZero(), qPrintable(QStringLiteral("round %1").arg(round)));
            QVERIFY(!loser.Said("first"));
            QTRY_VERIFY_WITH_TIMEOUT(winner.Said("first"), kTimeoutMs);
            // The loser may have tried before the winner listened; it must still get through.
            QTRY_COMPARE_WITH_TIMEOUT(winner.Count("wake-up"), 1, kTimeoutMs);
            QVERIFY(winner.Running());
        }
    }

    void staleLockAfterCrashIsTakenOver() {
        QTemporaryDir folder;
        const QString key = QStringLiteral("Orvalon-crash");
        const TSingleInstance paths(folder.path(), key);
        {
            TProbe crashed(folder.path(), key);
            QTRY_VERIFY_WITH_TIMEOUT(crashed.Said("first"), kTimeoutMs);
            crashed.Process.kill();
            QVERIFY(crashed.Process.waitForFinished(kTimeoutMs));
        }
        QVERIFY(QFileInfo::exists(paths.LockFileName()));
        QVERIFY(QFileInfo::exists(paths.ServerName()));

        TProbe next(folder.path(), key);
        QTRY_VERIFY_WITH_TIMEOUT(next.Said("first") || !next.Running(), kTimeoutMs);
        QVERIFY(next.Said("first"));
        TProbe later(folder.path(), key);
        QVERIFY(later.Process.waitForFinished(kTimeoutMs));
        QVERIFY(later.EndedWithZero());
        QTRY_COMPARE_WITH_TIMEOUT(next.Count("wake-up"), 1, kTimeoutMs);
    }

    void onlyTheWakeUpMessageWakes() {
        QTemporaryDir folder;
        TSingleInstance first(folder.path(), QStringLiteral("Orvalon-stray"));
        QVERIFY(first.CheckSingleInstance());
        QSignalSpy wakeUps(&first, &TSingleInstance::SingleInstanceMessage);

        QLocalSocket silent;
        silent.connectToServer(first.ServerName());
        QVERIFY(silent.waitForConnected(kTimeoutMs));
        QLocalSocket stray;
        stray.connectToServer(first.ServerName());
        QVERIFY(stray.waitForConnected(kTimeoutMs));
        stray.write("hello, world\n");
        QVERIFY(stray.waitForBytesWritten(kTimeoutMs));
        // The running copy hangs up on a stranger once it has read enough to judge.
        QTRY_COMPARE_WITH_TIMEOUT(stray.state(), QLocalSocket::UnconnectedState, kTimeoutMs);
        QCOMPARE(wakeUps.count(), 0);

        // A connection that says nothing does not hold up a real wake-up.
        TSingleInstance later(folder.path(), QStringLiteral("Orvalon-stray"));
        QVERIFY(!later.CheckSingleInstance());
        QTRY_COMPARE_WITH_TIMEOUT(wakeUps.count(), 1, kTimeoutMs);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"

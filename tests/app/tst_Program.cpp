// The program itself, started as the user would: a second start ends at once with exit code 0
// while a copy runs, and a termination signal ends a copy in order, whatever it is doing.

#include "app/TSingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using orv::app::TSingleInstance;

namespace {

constexpr int kTimeoutMs = 30000;

// A copy of the program in a temporary folder with a runtime, configuration and data folder
// of its own: the configuration database it creates beside itself lands there too, and
// nothing touches the real home or meets a copy the user runs.
class TProgramSandbox {
public:
    TProgramSandbox() : Paths(Folder.path(), orv::app::DefaultSingleInstanceKey()) {
        Program = Folder.filePath(QStringLiteral("orvalon"));
        Copied = QFile::copy(QStringLiteral(ORV_ORVALON_PATH), Program);
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Folder.path());
        Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Folder.filePath("config"));
        Environment.insert(QStringLiteral("XDG_DATA_HOME"), Folder.filePath("data"));
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The program says when its main window is on screen.
        Environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("orvalon.startup.info=true"));
        Environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    }

    // Standard error is read here and passed on, so the test output still shows it.
    void Start(QProcess& process) {
        process.setProcessEnvironment(Environment);
        QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                         [this, &process] { ReadErrorOutput(process); });
        process.start(Program, QStringList());
    }

    void ReadErrorOutput(QProcess& process) {
        const QByteArray text = process.readAllStandardError();
        ErrorOutput += text;
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    }

    // The copy has won the single-instance check and listens for wake-ups.
    bool Listening() const { return QFileInfo::exists(Paths.ServerName()); }
    // The splash has gone and the main window is up.
    bool StartedUp() const { return ErrorOutput.contains("orvalon.startup: Started"); }

    QTemporaryDir Folder;
    TSingleInstance Paths; // only for the file names; never claims
    QString Program;
    bool Copied = false;
    QProcessEnvironment Environment;
    QByteArray ErrorOutput;
};

bool EndedWithZero(const QProcess& process) {
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartEndsAtOnceWhileACopyRuns() {
        TProgramSandbox sandbox;
        QVERIFY(sandbox.Copied);
        QProcess first;
        sandbox.Start(first);
        QTRY_VERIFY_WITH_TIMEOUT(sandbox.Listening(), kTimeoutMs);

        QProcess second;
        sandbox.Start(second);
        QVERIFY(second.waitForFinished(kTimeoutMs));
        QVERIFY(EndedWithZero(second));
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(kTimeoutMs));
    }

    void terminationSignalEndsInOrder_data() {
        QTest::addColumn<bool>("afterStartUp");
        // While the configuration database is being created and the splash is up, and
        // once the main window is on screen.
        QTest::newRow("during start-up") << false;
        QTest::newRow("after start-up") << true;
    }
    void terminationSignalEndsInOrder() {
        QFETCH(bool, afterStartUp);
        TProgramSandbox sandbox;
        QVERIFY(sandbox.Copied);
        QProcess program;
        sandbox.Start(program);
        QTRY_VERIFY_WITH_TIMEOUT(sandbox.Listening(), kTimeoutMs);
        if (afterStartUp)
            QTRY_VERIFY_WITH_TIMEOUT(sandbox.StartedUp(), kTimeoutMs);

        program.terminate();
        QVERIFY(program.waitForFinished(kTimeoutMs));
        QVERIFY(EndedWithZero(program));
        // The signal came in the phase this row is about.
        sandbox.ReadErrorOutput(program);
        QCOMPARE(sandbox.StartedUp(), afterStartUp);
        // Only an orderly end removes these; after a crash the next start has to clean up.
        QVERIFY(!QFileInfo::exists(sandbox.Paths.LockFileName()));
        QVERIFY(!QFileInfo::exists(sandbox.Paths.ServerName()));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_Program.moc"

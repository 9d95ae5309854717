// The shell's windows: splash and about box as drawn, the main window's close path and
// wake-up answer, and the start-up sequence's timing.

#include "app/Artwork.h"
#include "app/TCubeRecovery.h"
#include "app/TFAbout.h"
#include "app/TFMain.h"
#include "app/TFSplash.h"
#include "app/TStartup.h"
#include "config/ConfigVersion.h"
#include "cube/TCubeDocument.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

using namespace orv::app;

namespace {

// A main window whose close question answers as the test wishes.
class TFMainWithAnswer : public TFMain {
public:
    bool AllowClose = true;
    int Questions = 0;

protected:
    bool FormCloseQuery() override {
        ++Questions;
        return AllowClose;
    }
};

// The configuration database and its key file inside `folder`.
orv::config::TApplicationDataOptions ConfigIn(const QTemporaryDir& folder,
                                              const QString& fileName = "orvalon.dat") {
    orv::config::TApplicationDataOptions options;
    options.databasePath = QDir(folder.path()).filePath(fileName).toStdString();
    options.keyFile = QDir(folder.path()).filePath("password.key").toStdString();
    return options;
}

// Answers every modal message box that appears, with the next planned button or else OK,
// and keeps its text.
class TMessageBoxWatcher {
public:
    TMessageBoxWatcher() {
        Timer.setInterval(50);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts << box->text();
            if (Answers.empty()) {
                box->accept();
                return;
            }
            QAbstractButton* button = box->button(Answers.front());
            Answers.pop_front();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        Timer.start();
    }
    std::deque<QMessageBox::StandardButton> Answers;
    QStringList Texts;

private:
    QTimer Timer;
};

// The label shows its whole text: on one line, or wrapped into its height.
bool ShowsWholeText(const QLabel& label) {
    const QRect area = label.contentsRect();
    if (label.wordWrap())
        return label.heightForWidth(label.width()) <= label.height();
    return label.fontMetrics().horizontalAdvance(label.text()) <= area.width() &&
           label.fontMetrics().height() <= area.height();
}

// The version number a label shows: "Version " and four numbers.
QString VersionInLabel(const QLabel& label) {
    static const QRegularExpression pattern(
        QStringLiteral("^Version (\\d+\\.\\d+\\.\\d+\\.\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(label.text());
    return match.hasMatch() ? match.captured(1) : QString();
}

// A small cube: ten rows of two regions.
void WriteCube(const QString& path) {
    orv::cube::TCubeDocument document;
    auto& table = document.mtbMemTableMain();
    table.AddFieldDef("Region", orv::memtable::TmtbFieldType::ftString, 20);
    table.AddFieldDef("Amount", orv::memtable::TmtbFieldType::ftFloat);
    table.Open();
    for (int i = 0; i < 10; ++i) {
        table.Append();
        table.FieldByName("Region").SetAsString(i % 2 ? "North" : "South");
        table.FieldByName("Amount").SetAsFloat(i + 1);
        table.Post();
    }
    document.SaveCubeData(path.toStdString());
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int CountPixels(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
    return count;
}

} // namespace

class TestShellWindows : public QObject {
    Q_OBJECT

    // The user's data folder, where the start looks for a cube kept at the end of a session.
    QTemporaryDir DataHome;

private Q_SLOTS:
    void initTestCase() { qputenv("XDG_DATA_HOME", DataHome.path().toLocal8Bit()); }

    void splashLayout() {
        TFSplash splash;
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!VersionInLabel(*splash.LabelVersion).isEmpty());
        QVERIFY(ShowsWholeText(*splash.LabelVersion));
        QVERIFY(splash.LabelVersion->alignment().testFlag(Qt::AlignRight));
        // On the banner's lower right.
        const QRect label = splash.LabelVersion->geometry();
        QVERIFY(TFSplash::kBannerRect.contains(label));
        QVERIFY(label.right() > TFSplash::kBannerRect.center().x() + 100);
        QVERIFY(label.bottom() > TFSplash::kBannerRect.center().y());
    }

    void splashDrawing() {
        TFSplash splash;
        const QImage image = splash.grab().toImage();
        const QColor grey(128, 128, 128);
        for (const QPoint& corner :
             {QPoint(0, 0), QPoint(313, 0), QPoint(0, 223), QPoint(313, 223), QPoint(157, 223)})
            QCOMPARE(image.pixel(corner), grey.rgb());
        QCOMPARE(image.pixel(312, 222), QColor(Qt::white).rgb());

        // The title: light face on top, dark outline round it. Face pixels exist only if
        // the face copy is drawn last; shadow pixels only if the copies are offset.
        const QRect title = splash.TitleArea();
        const QColor shadow = splash.palette().color(QPalette::Shadow);
        QVERIFY(CountPixels(image, title, kMoneyGreen) > 50);
        QVERIFY(CountPixels(image, title, shadow) > 50);
    }

    void aboutBox() {
        TFAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        QCOMPARE(VersionInLabel(*about.LabelVersion), VersionInLabel(*TFSplash().LabelVersion));
        QCOMPARE(about.btnClose->text(), QStringLiteral("Close"));
        // Whatever the texts and fonts, every line is whole, inside the box, and clear of the
        // other lines and of the button.
        const QList<QWidget*> parts = about.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QVERIFY(parts.size() > 3);
        for (const QWidget* part : parts) {
            QVERIFY2(about.rect().contains(part->geometry()), qPrintable(part->objectName()));
            if (const auto* label = qobject_cast<const QLabel*>(part))
                QVERIFY2(ShowsWholeText(*label), qPrintable(label->text()));
            for (const QWidget* other : parts)
                QVERIFY2(part == other || !part->geometry().intersects(other->geometry()),
                         qPrintable(part->objectName() + " / " + other->objectName()));
        }

        // Closed and opened again: the same dialog, hidden in between.
        for (int opening = 0; opening < 2; ++opening) {
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            QTest::mouseClick(about.btnClose, Qt::LeftButton);
            QVERIFY(!about.isVisible());
        }
    }

    void closePath_data() {
        QTest::addColumn<bool>("viaExit");
        QTest::addColumn<bool>("allowClose");
        QTest::newRow("Exit, allowed") << true << true;
        QTest::newRow("Exit, refused") << true << false;
        QTest::newRow("close box, allowed") << false << true;
        QTest::newRow("close box, refused") << false << false;
    }
    void closePath() {
        QFETCH(bool, viaExit);
        QFETCH(bool, allowClose);
        TFMainWithAnswer window;
        window.AllowClose = allowClose;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (viaExit)
            window.ActionFileExit->trigger();
        else
            window.close();
        QCOMPARE(window.Questions, 1);
        QCOMPARE(window.isVisible(), !allowClose);
    }

    void wakeUpRestoresTheWindow() {
        TFMain window;
        // Still hidden during start-up: the wake-up must not show it early.
        window.ApplicationEventsMessage();
        QVERIFY(!window.isVisible());

        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        window.ApplicationEventsMessage();
        QTRY_VERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    void startupKeepsTheSplashUp() {
        QElapsedTimer clock;
        clock.start();
        QTemporaryDir folder;
        TStartup startup(ConfigIn(folder));
        QSignalSpy started(&startup, &TStartup::Started);
        QVERIFY(startup.Start());
        const qint64 createdAfter = clock.elapsed();
        QVERIFY(startup.ApplicationData()->IsOpen());
        QVERIFY(startup.Splash() && startup.Splash()->isVisible());
        QVERIFY(startup.MainWindow() && !startup.MainWindow()->isVisible());
        QCOMPARE(startup.MainWindow()->windowTitle(),
                 QStringLiteral("Orvalon [New untitled cube]"));
        // The configuration store is brought up to the version the windows show.
        const QString shown = VersionInLabel(*startup.Splash()->LabelVersion);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(startup.ApplicationData()->TargetVersion(),
                 orv::config::NormalizeVersion(shown.toStdString()));

        QVERIFY(started.wait(20000));
        QVERIFY(clock.elapsed() >= createdAfter + TStartup::kSplashPauseMs);
        QVERIFY(!startup.Splash());
        QVERIFY(startup.MainWindow()->isVisible());
    }

    // The session ends (logout, shutdown: a termination signal) while the cube has unsaved
    // changes, also while a question waits: nobody is asked, the cube is kept, and the next
    // start offers it again. Either answer deletes the kept files.
    void sessionEndKeepsUnsavedChangesForTheNextStart_data() {
        QTest::addColumn<bool>("questionOpen");
        QTest::addColumn<bool>("reopen");
        QTest::newRow("idle, reopened") << false << true;
        QTest::newRow("save question open, reopened") << true << true;
        QTest::newRow("idle, not reopened") << false << false;
    }
    void sessionEndKeepsUnsavedChangesForTheNextStart() {
        QFETCH(bool, questionOpen);
        QFETCH(bool, reopen);
        QTemporaryDir folder;
        qputenv("XDG_DATA_HOME", folder.filePath("data").toLocal8Bit());
        const auto restoreDataHome =
            qScopeGuard([this] { qputenv("XDG_DATA_HOME", DataHome.path().toLocal8Bit()); });
        const QString cubeFile = folder.filePath("Sales.ovq");
        WriteCube(cubeFile);
        const QByteArray saved = ReadAll(cubeFile);
        {
            TStartup startup(ConfigIn(folder));
            QSignalSpy started(&startup, &TStartup::Started);
            QVERIFY(startup.Start());
            QVERIFY(started.wait(20000));
            TFMain& window = *startup.MainWindow();
            orv::cube::TCubeDocument& document = window.Document();
            document.OpenCubeData(cubeFile.toStdString());
            document.SetCurrentCubeName("Sales.ovq");
            document.SetCubeFileName(cubeFile.toStdString());
            window.DBPivotGrid->MoveField("Region", orv::pivot::TPivotArea::pvaRow, 0);
            document.SetCubeModified(true);

            if (questionOpen) // New Cube asks the save question first
                QTimer::singleShot(0, &window, [&window] { window.ActionFileNewCube->trigger(); });
            QTimer::singleShot(questionOpen ? 300 : 0, &startup, &TStartup::Terminate);
            // A question nobody answers would wait for ever.
            QTimer stuck;
            stuck.setSingleShot(true);
            connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            stuck.start(20000);
            QCOMPARE(QApplication::exec(), 0);
        }
        QCOMPARE(ReadAll(cubeFile), saved); // the cube's own file is left alone
        const TCubeRecovery recovery;
        QVERIFY(recovery.Exists());

        TMessageBoxWatcher watcher;
        watcher.Answers.push_back(reopen ? QMessageBox::Yes : QMessageBox::No);
        TStartup startup(ConfigIn(folder));
        QSignalSpy started(&startup, &TStartup::Started);
        QVERIFY(startup.Start());
        QVERIFY(started.wait(20000));
        QTRY_VERIFY(!QFileInfo::exists(recovery.Folder()));
        QCOMPARE(watcher.Texts.size(), 1);
        QVERIFY2(watcher.Texts.first().contains("Sales.ovq"), qPrintable(watcher.Texts.first()));
        TFMain& window = *startup.MainWindow();
        QCOMPARE(window.CubeLoaded(), reopen);
        if (!reopen)
            return;
        // As it was: rows, arrangement, name and file, and still to be saved.
        QCOMPARE(window.Document().mtbMemTableMain().RecordCount(), 10);
        const auto* region = window.DBPivotGrid->Definition().FindField("Region");
        QVERIFY(region && region->visible && region->area == orv::pivot::TPivotArea::pvaRow);
        QCOMPARE(window.windowTitle(), QStringLiteral("Orvalon [Sales.ovq]"));
        QCOMPARE(window.Document().CubeFileName(), cubeFile.toStdString());
        QVERIFY(window.CubeModified());
    }

    void startupFailuresOfTheConfiguration_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("programGoesOn");
        // Cannot be created: nothing works without it.
        QTest::newRow("folder missing") << "missing/orvalon.dat" << false;
        // Exists but cannot be opened: the program starts with the store closed.
        QTest::newRow("not a database") << "orvalon.dat" << true;
    }
    void startupFailuresOfTheConfiguration() {
        QFETCH(QString, fileName);
        QFETCH(bool, programGoesOn);
        QTemporaryDir folder;
        QFile notADatabase(QDir(folder.path()).filePath("orvalon.dat"));
        QVERIFY(notADatabase.open(QIODevice::WriteOnly));
        notADatabase.write("this is not a Firebird database");
        notADatabase.close();

        TMessageBoxWatcher watcher;
        TStartup startup(ConfigIn(folder, fileName));
        QCOMPARE(startup.Start(), programGoesOn);
        QCOMPARE(watcher.Texts.size(), 1);
        // Firebird's own text, which names the file.
        QVERIFY(watcher.Texts.front().contains("orvalon.dat"));
        QVERIFY(!startup.ApplicationData()->IsOpen());
        QCOMPARE(startup.MainWindow() != nullptr, programGoesOn);
    }
};

QTEST_MAIN(TestShellWindows)
#include "tst_ShellWindows.moc"

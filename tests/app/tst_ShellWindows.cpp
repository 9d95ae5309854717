// The shell's windows: splash and about box as drawn, the main window's close path and
// wake-up answer, and the start-up sequence's timing.

#include "app/Artwork.h"
#include "app/TFAbout.h"
#include "app/TFMain.h"
#include "app/TFSplash.h"
#include "app/TStartup.h"
#include "config/ConfigVersion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// Answers every modal message box that appears with OK and keeps its text.
class TMessageBoxWatcher {
public:
    TMessageBoxWatcher() {
        Timer.setInterval(50);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Texts << box->text();
                box->accept();
            }
        });
        Timer.start();
    }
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
private Q_SLOTS:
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

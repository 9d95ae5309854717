#include "app/TStartup.h"

#include "app/Artwork.h"
#include "app/Globals.h"
#include "app/TFAbout.h"
#include "app/TFMain.h"
#include "app/TFSplash.h"
#include "app/TSingleInstance.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

namespace orv::app {

TStartup::TStartup(QObject* parent) : QObject(parent) {}

TStartup::~TStartup() = default;

void TStartup::Start() {
    Q_ASSERT(!FMain);
    ShowSplash();

    QCoreApplication::setApplicationName(QLatin1String(kProductName));
    QApplication::setWindowIcon(QIcon(CubePixmap(64)));

    // The configuration data module is created here, before any window: it opens, creates
    // or upgrades the configuration database, and ends the program if it cannot.

    FMain = std::make_unique<TFMain>();
    auto* about = new TFAbout(FMain.get());
    FMain->SetAboutBox(about);
    // The database list, field customization, query selection, query workbench and
    // refresh dialogs follow here, in that order, each owned by the main window.

    // The pause runs inside the event loop so the splash keeps being painted. A precise
    // timer, because a coarse one may fire a little early.
    QTimer::singleShot(kSplashPauseMs, Qt::PreciseTimer, this, &TStartup::FinishStartup);
}

void TStartup::ShowSplash() {
    FSplash = std::make_unique<TFSplash>();
    FSplash->ShowAndPaint();
}

void TStartup::HideSplash() {
    FSplash.reset();
}

void TStartup::FinishStartup() {
    // Main window first: with no window on screen for a moment, the application would
    // take the splash's going for the last window closing.
    FMain->show();
    HideSplash();
    Q_EMIT Started();
}

int RunOrvalon(QApplication& application) {
    // Before anything is shown: a later copy only wakes the running one and ends.
    TSingleInstance singleInstance;
    if (!singleInstance.CheckSingleInstance())
        return 0;

    TStartup startup;
    startup.Start();
    QObject::connect(&singleInstance, &TSingleInstance::SingleInstanceMessage, startup.MainWindow(),
                     &TFMain::ApplicationEventsMessage);
    // Ends when the main window has closed; the windows, then the data module, then the
    // single-instance lock are released in that order as the objects above go out of scope.
    return application.exec();
}

} // namespace orv::app

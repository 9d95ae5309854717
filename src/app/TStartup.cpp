#include "app/TStartup.h"

#include "app/Artwork.h"
#include "app/Globals.h"
#include "app/TFAbout.h"
#include "app/TFMain.h"
#include "app/TFSplash.h"
#include "app/TSingleInstance.h"
#include "app/TTerminationSignals.h"
#include "config/ProgramIdentity.h"
#include "config/TConfigError.h"
#include "config/ui/TFDBSelection.h"
#include "config/ui/TFQuerySelection.h"
#include "config/ui/TFRefreshSelection.h"
#include "version/ProgramVersion.h"
#include "workbench/TFQueryBuilder.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QTimer>

namespace orv::app {

namespace {

Q_LOGGING_CATEGORY(lcStartup, "orvalon.startup", QtWarningMsg)

} // namespace

TStartup::TStartup(orv::config::TApplicationDataOptions options, QObject* parent)
    : QObject(parent), ApplicationDataOptions(std::move(options)) {
    if (ApplicationDataOptions.programVersion.empty())
        ApplicationDataOptions.programVersion = orv::version::ProgramFileVersion();
}

TStartup::~TStartup() = default;

bool TStartup::Start() {
    Q_ASSERT(!FMain);
    ShowSplash();

    orv::config::SetProgramIdentity();
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopFileName));
    QApplication::setWindowIcon(QIcon(CubePixmap(64)));

    // Before any window: the windows read the configuration from their creation on.
    if (!CreateApplicationData())
        return false;

    // The main window, then the dialogs once each, owned by it and hidden between uses:
    // database list, about box, (field customization,) query selection, (query
    // workbench,) refresh. The configuration dialogs need an open store.
    FMain = std::make_unique<TFMain>(FApplicationData.get());
    orv::config::TApplicationData& data = *FApplicationData;
    const bool storeOpen = data.IsOpen();
    if (storeOpen)
        FMain->SetDBSelection(new orv::config::ui::TFDBSelection(data, FMain.get()));
    FMain->SetAboutBox(new TFAbout(FMain.get()));
    if (storeOpen) {
        FMain->SetQuerySelection(new orv::config::ui::TFQuerySelection(data, FMain.get()));
        FMain->SetRefreshSelection(new orv::config::ui::TFRefreshSelection(data, FMain.get()));
        FMain->SetQueryBuilder(new orv::workbench::TFQueryBuilder(data, FMain.get()));
    }

    // The pause runs inside the event loop so the splash keeps being painted. A precise
    // timer, because a coarse one may fire a little early.
    QTimer::singleShot(kSplashPauseMs, Qt::PreciseTimer, this, &TStartup::FinishStartup);
    return true;
}

bool TStartup::CreateApplicationData() {
    FApplicationData = std::make_unique<orv::config::TApplicationData>(ApplicationDataOptions);
    try {
        FApplicationData->DataModuleCreate();
    } catch (const orv::config::EConfigFatal& error) {
        // The file could not be created or brought up to date: nothing can work without it.
        ShowStartupError(error);
        return false;
    } catch (const std::exception& error) {
        // Anything else leaves the store closed; the program still starts.
        ShowStartupError(error);
    }
    return true;
}

void TStartup::ShowStartupError(const std::exception& error) {
    // Owned by the splash, so the box is not hidden behind a splash that stays on top.
    QMessageBox::critical(FSplash.get(), QLatin1String(kProductName),
                          QString::fromStdString(error.what()), QMessageBox::Ok);
}

void TStartup::ShowSplash() {
    FSplash = std::make_unique<TFSplash>();
    FSplash->ShowAndPaint();
}

void TStartup::HideSplash() {
    FSplash.reset();
}

void TStartup::Terminate() {
    if (FMain && FMain->isVisible()) {
        FMain->EndSession();
        // Whatever waits for the user (a question, a dialog) is ended with its event loop.
        QCoreApplication::exit(0);
        return;
    }
    FTerminating = true;
    QCoreApplication::quit(); // does nothing before the event loop runs; the flag covers that
}

void TStartup::FinishStartup() {
    if (FTerminating)
        return;
    // Main window first: with no window on screen for a moment, the application would
    // take the splash's going for the last window closing.
    FMain->show();
    HideSplash();
    qCInfo(lcStartup, "Started");
    Q_EMIT Started();
    // After the start is reported: the question waits for the user.
    QTimer::singleShot(0, FMain.get(),
                       [this] { RunShowingErrors([this] { FMain->OfferRecovery(); }); });
}

int RunOrvalon(QApplication& application) {
    // First of all, so that a termination signal at any later moment ends the run in order.
    TTerminationSignals terminationSignals;

    // Before anything is shown: a later copy only wakes the running one and ends.
    TSingleInstance singleInstance;
    if (!singleInstance.CheckSingleInstance())
        return 0;

    TStartup startup;
    QObject::connect(&terminationSignals, &TTerminationSignals::TerminationRequested, &startup,
                     &TStartup::Terminate);
    if (!startup.Start())
        return 1;
    if (startup.Terminating())
        return 0;
    QObject::connect(&singleInstance, &TSingleInstance::SingleInstanceMessage, startup.MainWindow(),
                     &TFMain::ApplicationEventsMessage);
    // Ends when the main window has closed; the windows, then the data module, then the
    // single-instance lock are released in that order as the objects above go out of scope.
    return application.exec();
}

} // namespace orv::app

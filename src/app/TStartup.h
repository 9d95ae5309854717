#pragma once
// The start-up sequence after the single-instance check, and the program's whole run.
//
// Order: splash, application title, configuration data module, main window, dialogs; then
// the splash stays kSplashPauseMs longer while the event loop already runs (so it keeps
// being painted), and goes as the main window appears, which then offers a cube that the
// end of the last session kept.

#include "config/TApplicationData.h"

#include <QObject>
#include <memory>

class QApplication;

namespace orv::app {

class TFAbout;
class TFMain;
class TFSplash;

class TStartup : public QObject {
    Q_OBJECT
public:
    static constexpr int kSplashPauseMs = 2000;

    // `options` place the configuration database; the defaults are the program's own, with
    // the program's file version filled in when left empty.
    explicit TStartup(orv::config::TApplicationDataOptions options = {}, QObject* parent = nullptr);
    ~TStartup() override;

    // Shows the splash and creates everything; returns at once, leaving the rest to the
    // event loop. False: the configuration database could not be made, the error has been
    // shown and the program must end. Call once.
    bool Start();

    // The system asks the program to end: the main window ends the session (unsaved changes
    // go to the recovery folder, no question is asked) and the event loop ends, also while a
    // dialog is open; while the splash is still up the program ends at once.
    void Terminate();
    bool Terminating() const { return FTerminating; }

    orv::config::TApplicationData* ApplicationData() const { return FApplicationData.get(); }
    TFMain* MainWindow() const { return FMain.get(); }
    TFSplash* Splash() const { return FSplash.get(); } // null once the splash has gone

Q_SIGNALS:
    // The splash has gone and the main window is on screen. Also logged as "Started" in the
    // category "orvalon.startup" (off by default; QT_LOGGING_RULES="orvalon.startup.info=true"
    // turns it on), so that scripts and tests can tell when a started program is ready.
    void Started();

private:
    void ShowSplash();
    void HideSplash();
    bool CreateApplicationData();
    void ShowStartupError(const std::exception& error);
    void FinishStartup();

    orv::config::TApplicationDataOptions ApplicationDataOptions;
    bool FTerminating = false;
    std::unique_ptr<TFSplash> FSplash;
    // Declared before the main window: destroyed after it, as windows use it until the end.
    std::unique_ptr<orv::config::TApplicationData> FApplicationData;
    std::unique_ptr<TFMain> FMain; // owns the dialogs through Qt parenthood
};

// The whole program: single-instance check, start-up, event loop. Returns the exit code.
int RunOrvalon(QApplication& application);

} // namespace orv::app

#pragma once
// The start-up sequence after the single-instance check, and the program's whole run.
//
// Order: splash, application title, configuration data module, main window, dialogs; then
// the splash stays kSplashPauseMs longer while the event loop already runs (so it keeps
// being painted), and goes as the main window appears.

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

    explicit TStartup(QObject* parent = nullptr);
    ~TStartup() override;

    // Shows the splash and creates everything; returns at once, leaving the rest to the
    // event loop. Call once.
    void Start();

    TFMain* MainWindow() const { return FMain.get(); }
    TFSplash* Splash() const { return FSplash.get(); } // null once the splash has gone

Q_SIGNALS:
    // The splash has gone and the main window is on screen.
    void Started();

private:
    void ShowSplash();
    void HideSplash();
    void FinishStartup();

    std::unique_ptr<TFSplash> FSplash;
    // Declared before the main window: destroyed after it, as windows may use it until the end.
    // (configuration data module goes here)
    std::unique_ptr<TFMain> FMain; // owns the dialogs through Qt parenthood
};

// The whole program: single-instance check, start-up, event loop. Returns the exit code.
int RunOrvalon(QApplication& application);

} // namespace orv::app

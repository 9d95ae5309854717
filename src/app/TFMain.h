#pragma once
// The main window frame: title, menu bar, the close path and the answer to a wake-up from
// a later copy of the program. The cube workspace and its commands fill it in.

#include <QMainWindow>

class QAction;

namespace orv::app {

class TFAbout;

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kInitialWidth = 800;
    static constexpr int kInitialHeight = 550;

    explicit TFMain(QWidget* parent = nullptr);

    // The about box the Help menu opens; created by start-up, owned by its Qt parent.
    void SetAboutBox(TFAbout* about) { FAbout = about; }

    QAction* ActionFileExit = nullptr; // child
    QAction* ActionAbout = nullptr;    // child

public Q_SLOTS:
    // A later copy of the program was started: bring this one to the front.
    void ApplicationEventsMessage();

protected:
    // Whether the window may close. Exit and the close box both come through here.
    virtual bool FormCloseQuery();

    void closeEvent(QCloseEvent* event) override;

private:
    void ActionAboutExecute();

    TFAbout* FAbout = nullptr;
};

} // namespace orv::app

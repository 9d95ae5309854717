#include "app/TFMain.h"

#include "app/Globals.h"
#include "app/TFAbout.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

namespace orv::app {

TFMain::TFMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QLatin1String(kProductName));
    resize(kInitialWidth, kInitialHeight);
    setMinimumSize(kInitialWidth, kInitialHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ActionFileExit = new QAction(tr("E&xit"), this);
    ActionFileExit->setObjectName(QStringLiteral("ActionFileExit"));
    ActionFileExit->setToolTip(tr("Exit"));
    ActionFileExit->setStatusTip(tr("Quits the application"));
    // The same way out as the close box, so the close question is asked either way.
    connect(ActionFileExit, &QAction::triggered, this, &QWidget::close);

    ActionAbout = new QAction(tr("&About"), this);
    ActionAbout->setObjectName(QStringLiteral("ActionAbout"));
    connect(ActionAbout, &QAction::triggered, this, &TFMain::ActionAboutExecute);

    menuBar()->addMenu(tr("&File"))->addAction(ActionFileExit);
    menuBar()->addMenu(tr("Help"))->addAction(ActionAbout);
    statusBar();
}

void TFMain::ApplicationEventsMessage() {
    // Only a window the user can already see is restored; during start-up the window is
    // still hidden and appears on its own when the splash goes.
    if (!isVisible())
        return;
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

bool TFMain::FormCloseQuery() {
    return true;
}

void TFMain::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFMain::ActionAboutExecute() {
    if (FAbout)
        FAbout->exec();
}

} // namespace orv::app

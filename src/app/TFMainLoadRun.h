#pragma once
// The main window's side of a running load (private to the window's sources).

#include "app/TCubeLoadThread.h"
#include "app/TFMain.h"
#include "cube/TCubeLoadSession.h"

#include <deque>
#include <memory>

namespace orv::app {

struct TFMain::TLoadRun {
    bool refresh = false;
    std::unique_ptr<orv::cube::TCubeLoadSession> session;
    std::unique_ptr<TCubeLoadThread> thread;
    // Databases handed over and not yet put into the cube: they wait while an error box
    // of an earlier one is open, so the boxes come in the order of the list.
    std::deque<std::shared_ptr<orv::cube::TCubeDatabaseOutcome>> pending;
    bool threadFinished = false;
    bool cancelled = false;
    bool showingError = false;
    bool finishing = false;
};

} // namespace orv::app

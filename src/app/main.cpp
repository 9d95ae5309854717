#include "app/TStartup.h"
#include "app/TTerminationSignals.h"
#include "firebird/FbProcess.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Before the application object and the database engine start any thread.
    orv::app::TTerminationSignals::BlockInThisAndNewThreads();
    QApplication application(argc, argv);
    const int exitCode = orv::app::RunOrvalon(application);
    // Every window and the configuration store are closed by now; the engine's threads end
    // here rather than being cut off by the exit.
    orv::fb::ShutdownFirebird();
    return exitCode;
}

#include "app/TStartup.h"
#include "app/TTerminationSignals.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Before the application object and the database engine start any thread.
    orv::app::TTerminationSignals::BlockInThisAndNewThreads();
    QApplication application(argc, argv);
    return orv::app::RunOrvalon(application);
}

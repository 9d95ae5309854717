// A minimal program around TSingleInstance, so tests can start several copies and watch
// them: prints "first" when it wins, "wake-up" for every wake-up it receives, and ends
// with exit code 0 at once when another copy already runs.
//   SingleInstanceProbe <folder> <key>

#include "app/TSingleInstance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: SingleInstanceProbe <folder> <key>\n");
        return 2;
    }
    orv::app::TSingleInstance instance(QString::fromLocal8Bit(argv[1]),
                                       QString::fromLocal8Bit(argv[2]));
    if (!instance.CheckSingleInstance())
        return 0;
    QObject::connect(&instance, &orv::app::TSingleInstance::SingleInstanceMessage, [] {
        std::printf("wake-up\n");
        std::fflush(stdout);
    });
    std::printf("first\n");
    std::fflush(stdout);
    return application.exec();
}

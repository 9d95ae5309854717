#include "app/TStartup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return orv::app::RunOrvalon(application);
}

#include "app/Globals.h"

#include "version/ProgramVersion.h"

#include <QApplication>
#include <QMessageBox>

namespace orv::app {

QString VersionLabelText() {
    const std::string_view version = orv::version::ProgramFileVersion();
    return QCoreApplication::translate("Globals", "Version") + QLatin1Char(' ') +
           QString::fromLatin1(version.data(), qsizetype(version.size()));
}

QStringList MakerInformationLines() {
    return {
        QCoreApplication::translate("Globals", "Pivot analysis of Firebird data"),
        QCoreApplication::translate("Globals", "\u00a9 The Orvalon developers"),
        QCoreApplication::translate("Globals", "All rights reserved."),
    };
}

} // namespace orv::app

namespace orv::app {

void ShowErrorBox(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QLatin1String(kProductName), message,
                          QMessageBox::Ok);
}

} // namespace orv::app

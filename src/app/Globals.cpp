/*
 * Builds the translated texts that the splash and the about box share: the version label, the
 * maker lines and the licence notice. It also holds the guard that turns exceptions raised by
 * event-loop work into the standard error box, so the program keeps running.
 */
#include "app/Globals.h"

#include "version/ProgramVersion.h"

#include <QApplication>
#include <QMessageBox>

namespace orv::app {

QString VersionLabelText() {
    // The version arrives as a string_view, which need not end in a null, so its length is passed
    // to fromLatin1 explicitly.
    const std::string_view version = orv::version::ProgramFileVersion();
    return QCoreApplication::translate("Globals", "Version") + QLatin1Char(' ') +
           QString::fromLatin1(version.data(), qsizetype(version.size()));
}

QStringList MakerInformationLines() {
    return {
        QCoreApplication::translate("Globals", "Pivot analysis of Firebird data"),
        QCoreApplication::translate("Globals", "\u00a9 The Orvalon developers"),
        QCoreApplication::translate("Globals", "Licence: GNU GPL 3 or later"),
    };
}

QString LicenceNoticeText() {
    return QCoreApplication::translate(
        "Globals", "Orvalon comes with ABSOLUTELY NO WARRANTY. It is free software: share and "
                   "change it under the terms of the <a "
                   "href=\"https://www.gnu.org/licenses/gpl-3.0.html\">GNU GPL</a>, version 3 "
                   "or later.");
}

} // namespace orv::app

namespace orv::app {

void ShowErrorBox(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QLatin1String(kProductName), message,
                          QMessageBox::Ok);
}

bool RunShowingErrors(const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        // fromStdString reads what() as UTF-8; anything thrown that is not a std::exception falls
        // to the generic message below.
        ShowErrorBox(QString::fromStdString(error.what()));
    } catch (...) {
        ShowErrorBox(QCoreApplication::translate("Globals", "Unknown error"));
    }
    return false;
}

} // namespace orv::app

// The main window at the end of a session (logout, shutdown, a termination signal), when
// nobody is there to answer the save question: the cube's unsaved changes are kept in the
// recovery folder, and the next start offers them again.

#include "app/Globals.h"
#include "app/TCubeRecovery.h"
#include "app/TFMain.h"
#include "cube/TCubeLoadRunner.h"

#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>

namespace orv::app {

void TFMain::EndSession() {
    FEndingSession = true;
    if (Loading())
        FLoadRunner->Cancel();
    if (CubeModified() && CubeLoaded()) {
        try {
            const auto decode = [](const std::string& path) {
                return QFile::decodeName(QByteArray::fromStdString(path));
            };
            TCubeRecovery().Write({CurrentCubeName(), decode(FDocument->CubeFileName()),
                                   decode(FDocument->LayoutFileName())},
                                  [this](const QString& dataFile) { SaveCubeFiles(dataFile); });
        } catch (const std::exception& error) {
            // Nobody can be asked now; the log is all there is.
            qWarning("%s", error.what());
        }
    }
    close();
}

void TFMain::OfferRecovery() {
    TCubeRecovery recovery;
    if (!recovery.Exists())
        return;
    const TCubeRecovery::TOrigin origin = recovery.Origin();
    const auto answer = QMessageBox::question(
        this, QLatin1String(kProductName),
        tr("The program was ended while %1 had unsaved changes. They were kept: open them "
           "again?")
            .arg(origin.cubeName),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // No answer (the session ended while asking): the question comes again next time.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return;
    const auto removeRecovery = qScopeGuard([&recovery] { recovery.Remove(); });
    if (answer == QMessageBox::No)
        return;
    OpenCubeData(recovery.DataFile());
    // Saved where it would have been saved, and still to be saved.
    SetCubeFiles(origin.cubeName, origin.cubeFile, origin.layoutFile);
    FDocument->SetCubeModified(true);
    ApplyLayout(recovery.LayoutFile());
}

} // namespace orv::app

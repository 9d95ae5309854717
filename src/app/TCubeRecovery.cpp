/*
 * Keeps an unsaved cube in a recovery folder. Write builds everything in a sibling folder with a
 * ".part" suffix, then deletes the old recovery and renames the new one into place. Exists,
 * DataFile, LayoutFile and Origin read what is there. A recovery counts as present only when both
 * the data file and origin.json exist. Read and write failures become std::runtime_error with the
 * path in the message.
 */
#include "app/TCubeRecovery.h"

#include "config/ConfigLocation.h"
#include "cube/CubeLayoutFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <stdexcept>

namespace orv::app {

namespace {

constexpr char kRecoveryFolderName[] = "Recovery";
constexpr char kCubeBaseName[] = "cube";
constexpr char kOriginFileName[] = "origin.json";

QString CubeFileIn(const QString& folder, std::string_view extension) {
    return QDir(folder).filePath(QLatin1String(kCubeBaseName) +
                                 QLatin1String(extension.data(), qsizetype(extension.size())));
}

[[noreturn]] void RaiseCannotWrite(const QString& path) {
    throw std::runtime_error(
        QStringLiteral("The unsaved cube cannot be kept in %1.").arg(path).toStdString());
}

} // namespace

TCubeRecovery::TCubeRecovery(QString folder) : FFolder(std::move(folder)) {
    // An empty folder falls back to the recovery folder name under the current program location's
    // user data folder.
    if (FFolder.isEmpty())
        FFolder =
            QDir(QString::fromStdString(orv::config::TProgramLocation::Current().userDataFolder))
                .filePath(QLatin1String(kRecoveryFolderName));
}

bool TCubeRecovery::Exists() const {
    return QFileInfo(DataFile()).isFile() &&
           QFileInfo(QDir(FFolder).filePath(QLatin1String(kOriginFileName))).isFile();
}

QString TCubeRecovery::DataFile() const {
    return CubeFileIn(FFolder, orv::cube::kCubeDataExt);
}

QString TCubeRecovery::LayoutFile() const {
    return CubeFileIn(FFolder, orv::cube::kLayoutExt);
}

TCubeRecovery::TOrigin TCubeRecovery::Origin() const {
    const QString path = QDir(FFolder).filePath(QLatin1String(kOriginFileName));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()).toStdString());
    // Content that is not a JSON object yields an empty object, so each origin field comes back as
    // an empty string rather than raising.
    const QJsonObject origin = QJsonDocument::fromJson(file.readAll()).object();
    return {origin.value(QStringLiteral("cubeName")).toString(),
            origin.value(QStringLiteral("cubeFile")).toString(),
            origin.value(QStringLiteral("layoutFile")).toString()};
}

void TCubeRecovery::Write(const TOrigin& origin,
                          const std::function<void(const QString& dataFile)>& writeCube) {
    const QString part = FFolder + QStringLiteral(".part");
    // Leftovers of an earlier, interrupted write are cleared first, so nothing stale is renamed
    // along with the new files.
    QDir(part).removeRecursively();
    if (!QDir().mkpath(part))
        RaiseCannotWrite(part);
    writeCube(CubeFileIn(part, orv::cube::kCubeDataExt));

    QSaveFile file(QDir(part).filePath(QLatin1String(kOriginFileName)));
    const QJsonObject json{{QStringLiteral("cubeName"), origin.cubeName},
                           {QStringLiteral("cubeFile"), origin.cubeFile},
                           {QStringLiteral("layoutFile"), origin.layoutFile}};
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson()) < 0 ||
        !file.commit())
        RaiseCannotWrite(part);

    // The old recovery is deleted only once the new one is complete; the rename then moves the new
    // one into place.
    Remove();
    if (!QDir().rename(part, FFolder))
        RaiseCannotWrite(FFolder);
}

void TCubeRecovery::Remove() {
    QDir(FFolder).removeRecursively();
}

} // namespace orv::app

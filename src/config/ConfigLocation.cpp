#include "config/ConfigLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/statfs.h>
#include <unistd.h>

namespace orv::config {

namespace {

bool IsNetworkFileSystem(const std::string& folder) {
    struct statfs info {};
    if (statfs(folder.c_str(), &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x564C:     // NCP
    case 0x65735546: // FUSE (sshfs and friends)
    case 0x9660:     // ISO 9660 (CD-ROM)
        return true;
    default:
        return false;
    }
}

bool IsRemovableMount(const std::string& folder) {
    const QString path = QDir(QString::fromStdString(folder)).absolutePath() + '/';
    return path.startsWith("/media/") || path.startsWith("/run/media/") || path.startsWith("/mnt/");
}

} // namespace

bool FolderCanHoldDatabase(const std::string& folder) {
    return access(folder.c_str(), W_OK) == 0 && !IsNetworkFileSystem(folder) &&
           !IsRemovableMount(folder);
}

std::string ConfigDatabaseFileNameFor(const std::string& executablePath,
                                      const std::string& userDataFolder) {
    const QFileInfo exe(QString::fromStdString(executablePath));
    const QString fileName = exe.completeBaseName() + ".dat";
    if (FolderCanHoldDatabase(exe.absolutePath().toStdString()))
        return exe.absoluteDir().filePath(fileName).toStdString();
    QDir().mkpath(QString::fromStdString(userDataFolder));
    return QDir(QString::fromStdString(userDataFolder)).filePath(fileName).toStdString();
}

std::string ConfigDatabaseFileName() {
    return ConfigDatabaseFileNameFor(
        QCoreApplication::applicationFilePath().toStdString(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
}

std::string UserConfigFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder.toStdString();
}

} // namespace orv::config

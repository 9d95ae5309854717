/*
 * Decides where the configuration database and the Cubes folder live. Each *For function works
 * from a TProgramLocation, so any executable path, data folder and list of installed roots can be
 * tested; the plain forms pass TProgramLocation::Current(). A folder counts as installed when its
 * resolved path equals or lies under a resolved installed root.
 */
#include "config/ConfigLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/statfs.h>
#include <unistd.h>

namespace orv::config {

namespace {

constexpr char kCubesFolderName[] = "Cubes";

// A failing statfs, such as on a missing folder, counts as not networked.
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
    // The trailing slash lets "/mnt" itself match while "/mntdata" does not.
    const QString path = QDir(QString::fromStdString(folder)).absolutePath() + '/';
    return path.startsWith("/media/") || path.startsWith("/run/media/") || path.startsWith("/mnt/");
}

// Links resolved where the path exists, so that a link to /usr/bin counts as /usr/bin.
QString ResolvedPath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path is
    // used instead: a missing "/opt/x/../y" becomes "/opt/y".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString ExecutableFolder(const TProgramLocation& location) {
    return QFileInfo(QString::fromStdString(location.executablePath)).absolutePath();
}

bool IsWritableFile(const QString& path) {
    // isFile rules out folders; access checks write permission for the process's real user.
    return QFileInfo(path).isFile() && access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// `name` inside the user's data folder, which is created if missing.
std::string InUserDataFolder(const TProgramLocation& location, const QString& name) {
    const QString folder = QString::fromStdString(location.userDataFolder);
    // The result of mkpath is not checked, so the path is returned even when the folder could not
    // be made.
    QDir().mkpath(folder);
    return QDir(folder).filePath(name).toStdString();
}

} // namespace

std::vector<std::string> InstalledProgramFolders() {
    return {ORV_INSTALL_FULL_BINDIR, "/usr", "/bin", "/sbin", "/opt"};
}

bool IsInstalledProgramFolder(const std::string& folder,
                              const std::vector<std::string>& installedFolders) {
    const QString path = ResolvedPath(QString::fromStdString(folder));
    for (const std::string& installed : installedFolders) {
        const QString root = ResolvedPath(QString::fromStdString(installed));
        // Comparing against root + '/' stops "/optional" from counting as inside "/opt".
        if (path == root || path.startsWith(root + '/'))
            return true;
    }
    return false;
}

bool FolderCanHoldDatabase(const std::string& folder) {
    // access runs first, so an unwritable folder is never checked with statfs.
    return access(folder.c_str(), W_OK) == 0 && !IsNetworkFileSystem(folder) &&
           !IsRemovableMount(folder);
}

TProgramLocation TProgramLocation::Current() {
    TProgramLocation location;
    location.executablePath = QCoreApplication::applicationFilePath().toStdString();
    location.userDataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    return location;
}

bool ExecutableFolderIsUsable(const TProgramLocation& location) {
    const std::string folder = ExecutableFolder(location).toStdString();
    return !IsInstalledProgramFolder(folder, location.installedProgramFolders) &&
           FolderCanHoldDatabase(folder);
}

std::string ConfigDatabaseFileNameFor(const TProgramLocation& location) {
    const QFileInfo exe(QString::fromStdString(location.executablePath));
    // completeBaseName drops only the last suffix, so "tool.bin" gives "tool.dat" and "tool" gives
    // "tool.dat".
    const QString fileName = exe.completeBaseName() + ".dat";
    const QString beside = exe.absoluteDir().filePath(fileName);
    if (ExecutableFolderIsUsable(location))
        return beside.toStdString();
    // For example, a program on a removable mount with a writable tool.dat beside it keeps using
    // that file, while an installed one never does, even if the file is writable.
    const bool installed = IsInstalledProgramFolder(ExecutableFolder(location).toStdString(),
                                                    location.installedProgramFolders);
    if (!installed && IsWritableFile(beside))
        return beside.toStdString();
    return InUserDataFolder(location, fileName);
}

std::string ConfigDatabaseFileName() {
    return ConfigDatabaseFileNameFor(TProgramLocation::Current());
}

std::string CubesFolderFor(const TProgramLocation& location) {
    // There is no existing-folder fallback as for the database, so a program whose database lies
    // beside it on removable media still puts its cubes in the user's data folder.
    if (ExecutableFolderIsUsable(location))
        return QDir(ExecutableFolder(location)).filePath(kCubesFolderName).toStdString();
    return QDir(QString::fromStdString(location.userDataFolder))
        .filePath(kCubesFolderName)
        .toStdString();
}

std::string CubesFolder() {
    return CubesFolderFor(TProgramLocation::Current());
}

std::string UserConfigFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder.toStdString();
}

} // namespace orv::config

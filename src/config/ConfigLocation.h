#pragma once
// Where the program keeps the files it writes: the configuration database and the folder
// "Cubes". Both lie beside the executable when its folder is usable, else in the user's data
// folder.
//
// The executable's folder is usable when it is not the folder of an installed program and it
// can hold the database (see FolderCanHoldDatabase). An installed program's folder (the bin
// folder of the build's install prefix, or a system program folder such as /usr/bin) is
// shared by every user and managed by the package system: the program never writes there,
// even when the user could (as root can).

#include <string>
#include <vector>

namespace orv::config {

// Folders an installed program runs from: the bin folder of the install prefix the program
// was built for, and the system's program trees (/usr, /bin, /sbin, /opt).
std::vector<std::string> InstalledProgramFolders();

// True when `folder` is one of `installedFolders` or lies inside one of them.
bool IsInstalledProgramFolder(const std::string& folder,
                              const std::vector<std::string>& installedFolders);

// True when the folder can hold the database: writable, local and not removable (the
// embedded engine's file locks are unsafe on network and removable media).
bool FolderCanHoldDatabase(const std::string& folder);

// What the location rules decide from: the running program and its user's data folder.
struct TProgramLocation {
    std::string executablePath;
    std::string userDataFolder;
    std::vector<std::string> installedProgramFolders = InstalledProgramFolders();

    // This process: its executable and the user's data folder of the application.
    static TProgramLocation Current();
};

// True when the program keeps its files beside the executable.
bool ExecutableFolderIsUsable(const TProgramLocation& location);

// The configuration database: the executable's name with ".dat",
// - beside the executable when its folder is usable;
// - beside the executable too when the folder is not usable for a new file (read-only,
//   network, removable) but a writable file already lies there, so that a copy of the
//   program kept with its database on such a medium goes on using it;
// - else in the user's data folder, which is created if missing (an installed program always
//   lands here).
std::string ConfigDatabaseFileNameFor(const TProgramLocation& location);
std::string ConfigDatabaseFileName();

// The folder "Cubes", beside the executable when its folder is usable, else in the user's
// data folder. Not created here: whoever shows it first creates it.
std::string CubesFolderFor(const TProgramLocation& location);
std::string CubesFolder();

// The user's configuration folder (created if missing), home of the settings and the key file.
std::string UserConfigFolder();

} // namespace orv::config

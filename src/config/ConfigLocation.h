#pragma once

#include <string>

namespace orv::config {

// The configuration database is the executable's name with ".dat", beside the executable.
// Where that folder cannot hold it (installed read-only, on a network or removable medium,
// where the embedded engine's file locks are unsafe) it goes to the user's data folder, which
// is created if missing.
std::string ConfigDatabaseFileName();

// The decision itself, for a given executable path and data folder.
std::string ConfigDatabaseFileNameFor(const std::string& executablePath,
                                      const std::string& userDataFolder);

// True when the folder can hold the database: writable, local and not removable.
bool FolderCanHoldDatabase(const std::string& folder);

// The user's configuration folder (created if missing), home of the settings and the key file.
std::string UserConfigFolder();

} // namespace orv::config

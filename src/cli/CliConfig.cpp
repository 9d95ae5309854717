/*
 * Finds the configuration database the graphical program uses and opens it for the command line:
 * the program's path is derived from this executable's own, read through /proc/self/exe, and
 * passed with the user's data folder to ConfigDatabaseFileNameFor.
 */
#include "CliConfig.h"

#include "config/ConfigLocation.h"
#include "config/TApplicationData.h"
#include "version/ProgramVersion.h"

#include <QStandardPaths>
#include <filesystem>

namespace orv::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgramExecutable = "orvalon";

} // namespace

// For "build/cli/orvalon-cli" with no "build/cli/orvalon" but a "build/app" folder, the result is
// "build/app/orvalon"; otherwise it is the sibling path, whether it exists or not.
std::string ProgramExecutableFor(const std::string& cliExecutable) {
    const fs::path folder = fs::path(cliExecutable).parent_path();
    const fs::path sibling = folder / kProgramExecutable;
    const fs::path buildTree = folder.parent_path() / "app";
    if (!fs::exists(sibling) && fs::is_directory(buildTree))
        return (buildTree / kProgramExecutable).lexically_normal().string();
    return sibling.string();
}

std::string ProgramConfigDatabaseFileName() {
    std::error_code error;
    // With the error_code form a failed read gives an empty path, which yields plain "orvalon"
    // instead of throwing.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    config::TProgramLocation location;
    location.executablePath = ProgramExecutableFor(self.string());
    location.userDataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    return config::ConfigDatabaseFileNameFor(location);
}

std::unique_ptr<config::TApplicationData> OpenConfigStore(const std::string& file) {
    config::TApplicationDataOptions options;
    // A relative file is made absolute against the current directory.
    options.databasePath =
        file.empty() ? ProgramConfigDatabaseFileName() : fs::absolute(file).string();
    options.programVersion = std::string(version::ProgramFileVersion());
    auto store = std::make_unique<config::TApplicationData>(std::move(options));
    store->DataModuleCreate();
    return store;
}

} // namespace orv::cli

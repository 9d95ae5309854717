#pragma once

#include <memory>
#include <string>

namespace orv::config {
class TApplicationData;
}

// The configuration store as the command line reaches it.
namespace orv::cli {

// The program's executable as seen from this one: "orvalon" beside it (installed), or else
// in the build tree's app folder beside the cli folder (built or not yet); the sibling when
// there is neither.
std::string ProgramExecutableFor(const std::string& cliExecutable);

// The configuration database the program uses, so that the command line and the program
// share their databases and queries: beside the program, or in the user's data folder.
std::string ProgramConfigDatabaseFileName();

// Opens (creating or upgrading it as the program does) the configuration database `file`,
// or the program's when `file` is empty. Throws with the store's message.
std::unique_ptr<config::TApplicationData> OpenConfigStore(const std::string& file);

} // namespace orv::cli

// orvalon-cli cube build: the cube loading of the main window's Connect command, headless, for
// scheduled consolidation.

#include "CliCommands.h"
#include "CliConfig.h"
#include "config/TApplicationData.h"
#include "cube/CubeLoadJobFromConfig.h"
#include "cube/TCubeDocument.h"
#include "firebird/FbProcess.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace orv::cli {

namespace {

// The codes keep the usage text's promise: 0 when every database answered, 3 when the cube was
// written from only some, 1 when nothing was written; a usage error shares 1 with a failed run.
constexpr int kExitAllAnswered = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 1; // bad arguments: the command could not run
constexpr int kExitSomeFailed = 3;

const char* const CubeBuildUsage =
    "Usage: orvalon-cli cube build --query NAME --out CUBE.ovq [--config FILE.dat]\n"
    "         [--databases ALIAS,...]\n"
    "Runs the saved query NAME with its saved parameter values against the databases flagged\n"
    "for loading (or the ones listed) and writes the cube's data file; companion files that\n"
    "exist are left alone. Exit status: 0 every database answered, 3 some failed and the cube\n"
    "was written from the others, 1 no database answered (nothing written) or the command\n"
    "could not run.\n";

struct TBuildCommand {
    std::string query;
    std::string out;
    std::string config;
    // databasesGiven tells "--databases" with an empty list apart from no option at all; an empty
    // given list turns every database's refreshData off.
    std::vector<std::string> databases; // empty: the flagged ones
    bool databasesGiven = false;
};

// Cuts at commas and drops empty pieces: "A,,B," gives A and B, and "" gives nothing. The loop
// runs while begin is at most the length so the last piece, with no comma after it, is still
// taken; find then returns npos, which min turns into the length.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find(',', begin), text.size());
        if (end > begin)
            items.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}

// Starts at 1 because args[0] is "build". Every option takes the next argument as its value, so a
// trailing option without one is a usage error; a repeated option keeps its last value.
TBuildCommand ParseBuild(const TArgs& args) {
    TBuildCommand command;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size())
            throw EUsageError("Missing value after " + option);
        const std::string& value = args[++i];
        if (option == "--query")
            command.query = value;
        else if (option == "--out")
            command.out = value;
        else if (option == "--config")
            command.config = value;
        else if (option == "--databases") {
            command.databases = SplitList(value);
            command.databasesGiven = true;
        } else
            throw EUsageError("Unknown option: " + option);
    }
    if (command.query.empty())
        throw EUsageError("No query: give --query");
    if (command.out.empty())
        throw EUsageError("No output file: give --out");
    return command;
}

// Per-database errors in the words of the error box, one line break for CR LF.
class TStderrReport : public cube::ICubeLoadReport {
public:
    // Only the first CR LF in the box text becomes a line break; the text after it is written as
    // it is.
    void DatabaseFailed(const cube::TCubeDatabaseError& error) override {
        const std::string text = error.BoxText();
        const std::string_view view(text);
        const auto crlf = view.find("\r\n");
        if (crlf == std::string_view::npos)
            std::cerr << view << '\n';
        else
            std::cerr << view.substr(0, crlf) << '\n' << view.substr(crlf + 2) << '\n';
    }
};

int RunBuild(const TBuildCommand& command) {
    // Never a new, empty store: a scheduled build must fail loudly on a wrong path.
    const std::string configFile =
        command.config.empty() ? ProgramConfigDatabaseFileName() : command.config;
    // Checked here because OpenConfigStore would create a missing database instead of failing.
    if (!std::filesystem::exists(configFile)) {
        std::cerr << "No configuration database at " << configFile << '\n';
        return kExitFailed;
    }
    // Exceptions from opening the store or locating the query reach RunCubeBuild, which prints
    // them and returns 1.
    const auto data = OpenConfigStore(configFile);
    data->LocateQueryByName(command.query);
    cube::TCubeLoadJob job = cube::MakeCubeLoadJob(*data);
    // Every alias is checked before any flag changes, so one misspelled alias ends the run with
    // nothing loaded. The flags then follow the list exactly: a listed database loads whether or
    // not it was flagged, an unlisted one does not.
    if (command.databasesGiven) {
        for (const std::string& alias : command.databases)
            if (std::none_of(job.databases.begin(), job.databases.end(),
                             [&](const auto& d) { return d.aliasName == alias; })) {
                std::cerr << "No database with the alias " << alias << '\n';
                return kExitFailed;
            }
        for (auto& database : job.databases)
            database.refreshData = std::find(command.databases.begin(), command.databases.end(),
                                             database.aliasName) != command.databases.end();
    }
    if (job.FlaggedCount() == 0) {
        std::cerr << "No database is flagged for loading\n";
        return kExitFailed;
    }
    cube::TCubeDocument document;
    TStderrReport report;
    const cube::TCubeLoadSummary summary = document.LoadCube(job, &report);
    // No database answered: the output file is not written, so an earlier cube at that path stays.
    if (summary.databasesLoaded == 0)
        return kExitFailed;
    document.SaveCubeData(command.out);
    return summary.errors.empty() ? kExitAllAnswered : kExitSomeFailed;
}

} // namespace

int RunCubeBuild(const TArgs& args) {
    TBuildCommand command;
    try {
        // Usage errors return before the store or the engine has been touched, so nothing needs
        // shutting down.
        command = ParseBuild(args);
    } catch (const EUsageError& e) {
        std::cerr << e.what() << '\n' << CubeBuildUsage;
        return kExitUsage;
    }
    int status = kExitFailed;
    try {
        status = RunBuild(command);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        status = kExitFailed;
    }
    // Reached after success and after any exception alike, so the engine's threads end here rather
    // than at process exit.
    fb::ShutdownFirebird();
    return status;
}

} // namespace orv::cli

/*
 * Creates the sample branch databases and records them in the store. For each branch,
 * CreateSampleDatabases checks the path length, builds the file under a temporary name, moves it
 * into place and registers it in the DATABASES cursor. After the branches, it saves the sample
 * query and the value of its parameter, reporting progress before each step. The register helpers
 * first post any edit or insert left pending on the cursors they use, and only then locate or
 * insert rows.
 */
#include "config/SampleDatabases.h"

#include "config/ConfigSettings.h"
#include "config/SampleSalesData.h"
#include "config/TApplicationData.h"
#include "config/TConfigError.h"

#include <QStandardPaths>
#include <filesystem>
#include <set>

namespace orv::config {

namespace {

namespace fs = std::filesystem;
using samples::TSampleBranch;

// DATABASE_PATH holds this many characters; a longer path would be stored cut, pointing
// nowhere.
constexpr std::size_t kMaxDatabasePath = 255;

// Posts only when the cursor is in edit or insert state; in any other state it does nothing.
void PostPending(TConfigCursor& cursor) {
    if (cursor.State() == TCursorState::csEdit || cursor.State() == TCursorState::csInsert)
        cursor.Post();
}

// The file is complete before it takes its name: a failure half-way leaves the previous
// sample (or nothing) in place, never a database without its rows.
void BuildDatabaseFile(const TSampleBranch& branch, const fs::path& file,
                       const std::string& password) {
    // The temporary file sits beside the target with ".creating" appended, for example
    // SampleNorth.fdb.creating, so the rename stays in one folder. A leftover from an earlier
    // failed run is removed first.
    const fs::path building = fs::path(file).concat(".creating");
    fs::remove(building);
    try {
        samples::CreateSampleDatabase(branch, building.string(), password);
        fs::rename(building, file);
    } catch (...) {
        // The error_code overload means a failed cleanup cannot replace the original exception,
        // which is rethrown.
        std::error_code ignored;
        fs::remove(building, ignored);
        throw;
    }
}

// Collects every alias held as a string; null or non-string values are skipped. It then appends "
// 2", " 3" and so on to wanted until the name is unused. With "Sample North" and "Sample North 2"
// taken, it returns "Sample North 3".
std::string FreeAlias(TConfigCursor& databases, const std::string& wanted) {
    std::set<std::string> taken;
    const int field = databases.FieldIndex("ALIAS_NAME");
    for (int row = 0; row < databases.RecordCount(); ++row)
        if (const auto* alias = std::get_if<std::string>(&databases.ValueAt(row, field)))
            taken.insert(*alias);
    std::string alias = wanted;
    for (int n = 2; taken.count(alias) > 0; ++n)
        alias = wanted + " " + std::to_string(n);
    return alias;
}

// A row found by path is edited in place and keeps its alias. Otherwise a new row gets the path
// and a free alias. Login, password and refresh flag are overwritten in both cases, and the alias
// of the posted row is returned.
std::string RegisterDatabase(TConfigCursor& databases, const TSampleBranch& branch,
                             const std::string& path, const std::string& password) {
    PostPending(databases);
    if (databases.Locate({"DATABASE_PATH"}, {path})) {
        databases.Edit();
    } else {
        databases.Insert();
        databases.SetString("DATABASE_PATH", path);
        databases.SetString("ALIAS_NAME", FreeAlias(databases, branch.alias));
    }
    databases.SetString("LOGIN_NAME", "SYSDBA");
    databases.SetString("LOGIN_PASSWORD", password);
    databases.SetBoolean("REFRESH_DATA", true);
    databases.Post();
    return databases.AsString("ALIAS_NAME");
}

// The params cursor is posted before the queries cursor. The query is found by name or inserted,
// and its SQL text is always reset.
void RegisterQuery(TApplicationData& store) {
    TConfigCursor& queries = store.pFIBQueries();
    TConfigCursor& params = store.pFIBParams();
    PostPending(params);
    PostPending(queries);
    if (queries.Locate({"NAME"}, {std::string(samples::kSampleQueryName)})) {
        queries.Edit();
    } else {
        queries.Insert();
        queries.SetString("NAME", samples::kSampleQueryName);
    }
    queries.SetString("SQL_TEXT", samples::kSampleQuerySql);
    // Posting brings the parameter rows in line with the text.
    queries.Post();
    // Searched by PARAM_NAME alone after the query is posted. If no row is found, the run stops
    // with an error after the query itself was saved.
    if (!params.Locate({"PARAM_NAME"}, {std::string(samples::kSampleParamName)}))
        throw EConfigError(std::string("The parameter ") + samples::kSampleParamName +
                           " of the sample query was not saved.");
    params.Edit();
    params.SetString("PARAM_VALUE", samples::SampleParamValue());
    params.Post();
}

} // namespace

// Gives "<data folder>/Samples". The folder is not created here; CreateSampleDatabases does that.
std::string DefaultSampleFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return (fs::path(data.toStdString()) / "Samples").string();
}

TSampleDatabases CreateSampleDatabases(TApplicationData& store, const std::string& folder,
                                       const TSampleProgress& progress) {
    if (!store.IsOpen())
        throw EConfigError("The configuration database is not open.");
    // An empty folder means the default. A relative folder is made absolute against the current
    // directory, so the paths stored in DATABASES are absolute.
    const fs::path target = fs::absolute(folder.empty() ? DefaultSampleFolder() : folder);
    fs::create_directories(target);
    const std::string password = ConfigDatabasePassword();
    const auto& branches = samples::SampleBranches();
    // One progress step per branch plus one for the query. With three branches, total is 4:
    // reports show 0, 1 and 2 before each branch, 3 before the query and 4 at the end.
    const int total = static_cast<int>(branches.size()) + 1;
    auto report = [&](const std::string& status, int done) {
        if (progress)
            progress(status, done, total);
    };

    TSampleDatabases result;
    for (std::size_t i = 0; i < branches.size(); ++i) {
        const fs::path file = target / branches[i].fileName;
        // Counted in bytes of the path string and checked before the file is built. A path that is
        // too long stops the run before anything is made for that branch, while the earlier
        // branches stay registered.
        if (file.string().size() > kMaxDatabasePath)
            throw EConfigError("The path of the sample database " + file.string() +
                               " is longer than " + std::to_string(kMaxDatabasePath) +
                               " characters.");
        report("Creating sample database " + std::to_string(i + 1) + " of " +
                   std::to_string(branches.size()),
               static_cast<int>(i));
        // The file is built before its row is written, so a failed build adds no registration.
        // files and aliases grow together and stay index-aligned.
        BuildDatabaseFile(branches[i], file, password);
        result.aliases.push_back(
            RegisterDatabase(store.pFIBDatabases(), branches[i], file.string(), password));
        result.files.push_back(file.string());
    }
    report("Saving the sample query", total - 1);
    RegisterQuery(store);
    result.queryName = samples::kSampleQueryName;
    report("Sample databases created", total);
    return result;
}

} // namespace orv::config

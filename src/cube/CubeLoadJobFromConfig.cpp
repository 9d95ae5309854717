/*
 * Builds a TCubeLoadJob from the configuration cursors: the current query's name and SQL, its
 * parameter rows and one source-database entry per row of the database list. Each value is read by
 * row and field index through TextAt, which turns text and 64-bit integers into strings and
 * anything else into empty text. A parameter whose stored value is null keeps no value, so it can
 * be told apart from an empty one. MakeCubeRefreshJob makes the named query current first, then
 * builds the same job with refresh set.
 */
#include "cube/CubeLoadJobFromConfig.h"

#include "config/ProgramIdentity.h"
#include "config/TApplicationData.h"
#include "cube/CubeTexts.h"

#include <QSettings>
#include <algorithm>

namespace orv::cube {

namespace {

// Text comes back as it is, an int64 as its decimal digits (42 gives "42"), and any other
// alternative, null included, as empty text.
std::string TextAt(const config::TConfigCursor& cursor, int row, int field) {
    const config::TConfigValue& value = cursor.ValueAt(row, field);
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    return {};
}

} // namespace

TCubeLoadJob MakeCubeLoadJob(config::TApplicationData& data, bool refresh) {
    TCubeLoadJob job;
    job.refresh = refresh;
    job.concurrentFetches = CubeConcurrentFetches();

    config::TConfigCursor& queries = data.pFIBQueries();
    config::TConfigCursor& params = data.pFIBParams();
    if (params.State() == config::TCursorState::csEdit ||
        params.State() == config::TCursorState::csInsert)
        params.Post(); // a value typed in a dialog grid is saved before use
    // With the query cursor closed or empty, queryName and sqlText stay empty.
    if (queries.Active() && queries.RecordCount() > 0) {
        job.queryName = queries.AsString("NAME");
        job.sqlText = queries.AsString("SQL_TEXT");
    }
    // The parameter cursor holds exactly the rows of the current query. Rows are read in
    // place: moving the cursors would move the grids that show them.
    if (params.Active()) {
        const int name = params.FieldIndex("PARAM_NAME");
        const int value = params.FieldIndex("PARAM_VALUE");
        for (int row = 0; row < params.RecordCount(); ++row) {
            // A null value (monostate) leaves the value unset, while an empty string becomes an
            // empty value, so the two stay distinct.
            TCubeSavedParam param{TextAt(params, row, name), std::nullopt};
            if (!std::holds_alternative<std::monostate>(params.ValueAt(row, value)))
                param.value = TextAt(params, row, value);
            job.params.push_back(std::move(param));
        }
    }

    config::TConfigCursor& databases = data.pFIBDatabases();
    // With the database list closed, the job carries the query and parameters but no databases.
    if (!databases.Active())
        return job;
    const int path = databases.FieldIndex("DATABASE_PATH");
    const int login = databases.FieldIndex("LOGIN_NAME");
    const int password = databases.FieldIndex("LOGIN_PASSWORD");
    const int alias = databases.FieldIndex("ALIAS_NAME");
    const int refreshData = databases.FieldIndex("REFRESH_DATA");
    for (int row = 0; row < databases.RecordCount(); ++row) {
        TCubeSourceDatabase database;
        // The position is 1-based, so the first row is 1, the number that LoadingDatabasesText
        // shows.
        database.position = row + 1;
        database.databasePath = TextAt(databases, row, path);
        database.loginName = TextAt(databases, row, login);
        database.aliasName = TextAt(databases, row, alias);
        // Only an int64 that is not zero sets refreshData; null or a text value leaves it false.
        const auto* flag = std::get_if<std::int64_t>(&databases.ValueAt(row, refreshData));
        database.refreshData = flag && *flag != 0;
        // An unreadable password does not stop the job: loginPassword stays empty and the database
        // carries its error in preparedError.
        if (databases.IsUnreadableAt(row, password))
            database.preparedError = UnreadablePasswordText(database.aliasName);
        else
            database.loginPassword = TextAt(databases, row, password);
        job.databases.push_back(std::move(database));
    }
    return job;
}

TCubeLoadJob MakeCubeRefreshJob(config::TApplicationData& data, const std::string& queryName) {
    // MakeCubeLoadJob reads whatever query row is current, so the named query must be made current
    // before it runs.
    data.LocateQueryByName(queryName);
    return MakeCubeLoadJob(data, true);
}

int CubeConcurrentFetches() {
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, config::kProgramName,
                             config::kProgramName);
    // std::max keeps at least one fetch: a stored 0, a negative number or text that toInt cannot
    // convert (it gives 0) all yield 1.
    return std::max(1, settings.value("CubeLoading/ConcurrentFetches", 4).toInt());
}

} // namespace orv::cube

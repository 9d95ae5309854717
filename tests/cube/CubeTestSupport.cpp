/*
 * Test helpers that build Firebird source databases, describe cube load jobs and turn a memtable
 * into text that tests can compare. CreateSourceDatabase and ExecuteOn each open their own
 * attachment and detach it when done, so the callers hold no connection between calls. A script
 * runs one statement per transaction, so a table created by one statement is committed before a
 * later statement inserts into it. Source and Job fill in fixed values (login SYSDBA, query name
 * "Sales") so that tests set only what they check.
 */
#include "CubeTestSupport.h"

#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

namespace orv::cube::test {

namespace {

// Only the database and the password are set; every other connect parameter keeps its default. An
// empty password is passed through as it is.
fb::TFbConnectParams Params(const std::string& connection, const std::string& password) {
    fb::TFbConnectParams params;
    params.database = connection;
    params.password = password;
    return params;
}

} // namespace

void CreateSourceDatabase(const std::string& connection, const std::string& script,
                          const std::string& password) {
    // Create makes a new database instead of attaching to an existing one; every statement of the
    // script then runs on that attachment.
    fb::TFbAttachment attachment =
        fb::TFbAttachment::Create(Params(connection, password), 4096, "ISO8859_1");
    // Each statement gets a fresh transaction that is committed before the next statement starts,
    // so a failing statement leaves the earlier ones committed.
    for (const std::string& statement : fb::SplitScript(script)) {
        fb::TFbTransaction transaction(attachment);
        fb::TFbStatement(transaction, statement).Execute();
        transaction.Commit();
    }
    attachment.Detach();
}

void ExecuteOn(const std::string& connection, const std::string& statement,
               const std::string& password) {
    fb::TFbAttachment attachment = fb::TFbAttachment::Attach(Params(connection, password));
    {
        fb::TFbTransaction transaction(attachment);
        fb::TFbStatement(transaction, statement).Execute();
        transaction.Commit();
    }
    attachment.Detach();
}

// The flag becomes refreshData, which the header defaults to true.
TCubeSourceDatabase Source(int position, std::string path, std::string alias, bool flagged) {
    TCubeSourceDatabase database;
    database.position = position;
    database.databasePath = std::move(path);
    database.loginName = "SYSDBA";
    database.aliasName = std::move(alias);
    database.refreshData = flagged;
    return database;
}

TCubeLoadJob Job(std::string sql, std::vector<TCubeSourceDatabase> databases,
                 int concurrentFetches) {
    TCubeLoadJob job;
    job.queryName = "Sales";
    job.sqlText = std::move(sql);
    job.databases = std::move(databases);
    job.concurrentFetches = concurrentFetches;
    return job;
}

// The table is taken non-const because First and Next move its cursor; the cursor is left at Eof.
// A record whose fields are 1, NULL and "a" gives "1|-|a", so a NULL and a literal "-" read the
// same.
std::vector<std::string> TableRows(memtable::TnbmtMemTable& table) {
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        std::string row;
        for (int i = 0; i < table.FieldCount(); ++i) {
            if (i > 0)
                row += '|';
            const memtable::TmtbField& field = table.Field(i);
            row += field.IsNull() ? "-" : field.AsString();
        }
        rows.push_back(row);
    }
    return rows;
}

// For example, fields K and C_SMALLINT give "K,C_SMALLINT", with no trailing comma.
std::string ColumnNames(const memtable::TnbmtMemTable& table) {
    std::string names;
    for (int i = 0; i < table.FieldCount(); ++i)
        names += (i > 0 ? "," : "") + table.Field(i).FieldName();
    return names;
}

} // namespace orv::cube::test

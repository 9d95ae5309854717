#pragma once

#include "cube/TCubeLoadJob.h"
#include "memtable/TnbmtMemTable.h"

#include <string>
#include <vector>

// Source databases and small helpers shared by the cube tests.
namespace orv::cube::test {

// Creates a database (a plain path: embedded; "host:/path": through that server) with
// character set ISO8859_1 and runs the statements of the script, each committed by itself.
void CreateSourceDatabase(const std::string& connection, const std::string& script,
                          const std::string& password = {});
// Runs one statement on an existing database and commits.
void ExecuteOn(const std::string& connection, const std::string& statement,
               const std::string& password = {});

TCubeSourceDatabase Source(int position, std::string path, std::string alias, bool flagged = true);
TCubeLoadJob Job(std::string sql, std::vector<TCubeSourceDatabase> databases,
                 int concurrentFetches = 4);

// Every row of the table in its current order, values as text joined by "|" (null as "-").
std::vector<std::string> TableRows(memtable::TnbmtMemTable& table);
// The column names of the table joined by ",".
std::string ColumnNames(const memtable::TnbmtMemTable& table);

} // namespace orv::cube::test

/*
 * Reads the names of a database's relations and procedures through two fixed statements, in the
 * caller's transaction. Rows of the relations statement are split into tables and views by whether
 * their second column is NULL. Each name is trimmed of padding spaces.
 */
#include "workbench/DatabaseObjects.h"

#include "firebird/TFbStatement.h"
#include "workbench/WorkbenchSql.h"

namespace orv::workbench {

namespace {

// Strips only spaces at either end; a name made only of spaces becomes empty.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

TDatabaseObjects ReadDatabaseObjects(fb::TFbTransaction& transaction) {
    TDatabaseObjects objects;
    {
        fb::TFbStatement relations(transaction, kRelationsStatement);
        fb::TFbResultSet rows = relations.Open();
        while (rows.Next())
            (rows.IsNull(1) ? objects.tables : objects.views).push_back(Trimmed(rows.Text(0)));
    }
    fb::TFbStatement procedures(transaction, kProceduresStatement);
    fb::TFbResultSet rows = procedures.Open();
    while (rows.Next())
        objects.procedures.push_back(Trimmed(rows.Text(0)));
    return objects;
}

} // namespace orv::workbench

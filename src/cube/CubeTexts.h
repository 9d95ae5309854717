#pragma once

#include <string>
#include <string_view>

// The cube workspace's own message texts, in one place so that the window, the command line
// and the tests use the same words.
namespace orv::cube {

inline constexpr std::string_view kLoadingCube = "Loading cube";
// The name of a cube not yet saved, in the title and the save question.
inline constexpr std::string_view kUntitledCubeName = "New untitled cube";

// "Loading %s of %s databases" with the 1-based row of the database list and its row count.
std::string LoadingDatabasesText(int position, int count);

// The per-database error: "Can't connect to database %s" with the database's path, CR LF,
// then the error's own message.
std::string CantConnectToDatabaseText(std::string_view databasePath, std::string_view message);

// A result column the cube cannot hold (a Firebird type without a column type here).
std::string UnsupportedColumnTypeText(std::string_view columnName);
// Two result columns of one name: their values could not be told apart when rows are copied
// by column name, so the database is refused.
std::string DuplicateColumnText(std::string_view columnName);
// A result column named like one of the two columns the cube adds (DataBaseAlias,
// QueryName): the table cannot hold two columns of one name.
std::string ReservedColumnText(std::string_view columnName);
// A sealed password that this user's key cannot open (a configuration copied from another
// account or machine).
std::string UnreadablePasswordText(std::string_view aliasName);
// A query parameter without a row of saved values.
std::string MissingParamValueText(std::string_view paramName, std::string_view queryName);
// A file opened as a layout, custom-totals or settings file that lacks a column those files
// have (a data file or another table chosen by mistake).
std::string NotALayoutFileText(std::string_view path, std::string_view missingColumn);

} // namespace orv::cube

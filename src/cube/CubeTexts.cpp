/*
 * Builds the messages that users see during cube loading and layout reading by joining fixed
 * wording with the names and numbers passed in.
 */
#include "cube/CubeTexts.h"

namespace orv::cube {

std::string LoadingDatabasesText(int position, int count) {
    // Position 2 and count 5 give "Loading 2 of 5 databases".
    return "Loading " + std::to_string(position) + " of " + std::to_string(count) + " databases";
}

std::string CantConnectToDatabaseText(std::string_view databasePath, std::string_view message) {
    std::string text = "Can't connect to database ";
    text += databasePath;
    // CR LF puts the error's own message on a line of its own, below the database path.
    text += "\r\n";
    text += message;
    return text;
}

std::string UnsupportedColumnTypeText(std::string_view columnName) {
    return "The column " + std::string(columnName) +
           " of the query's result has a data type that a cube cannot hold.";
}

std::string DuplicateColumnText(std::string_view columnName) {
    // DuplicateColumnText("ID") gives "The query's result has two columns named ID; give one of
    // them another name with AS."
    return "The query's result has two columns named " + std::string(columnName) +
           "; give one of them another name with AS.";
}

std::string ReservedColumnText(std::string_view columnName) {
    return "The query's result has a column named " + std::string(columnName) +
           ", a name the cube keeps for its own column; give it another name with AS.";
}

std::string UnreadablePasswordText(std::string_view aliasName) {
    return "The stored password of database " + std::string(aliasName) +
           " cannot be read with this user's key (the configuration was copied from another "
           "account or machine). Enter the password again in the database list.";
}

std::string MissingParamValueText(std::string_view paramName, std::string_view queryName) {
    return "The parameter " + std::string(paramName) + " of query " + std::string(queryName) +
           " has no saved value. Open the query selection to give it one.";
}

} // namespace orv::cube

namespace orv::cube {

std::string NotALayoutFileText(std::string_view path, std::string_view missingColumn) {
    // NotALayoutFileText("x.ovq", "FieldName") gives "The file x.ovq is not part of a cube layout:
    // it has no column FieldName."
    return "The file " + std::string(path) + " is not part of a cube layout: it has no column " +
           std::string(missingColumn) + ".";
}

} // namespace orv::cube

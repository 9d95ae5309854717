// The parameter operations of the configuration data module: keeping the saved parameter rows
// of a query in line with its SQL text, and binding them to a statement.

#include "config/TApplicationData.h"
#include "config/TConfigError.h"
#include "firebird/ParamScanner.h"
#include "firebird/TFbStatement.h"

#include <QString>
#include <algorithm>
#include <variant>

namespace orv::config {

namespace {

bool IsBlank(const std::string& text) {
    // Blanks and control characters only: nothing worth keeping as a value.
    for (const char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

bool PostIfEditing(TConfigCursor& cursor) {
    if (cursor.State() == TCursorState::csEdit || cursor.State() == TCursorState::csInsert) {
        cursor.Post();
        return true;
    }
    return false;
}

std::string TextAt(const TConfigCursor& cursor, int row, int field) {
    const auto* text = std::get_if<std::string>(&cursor.ValueAt(row, field));
    return text ? *text : std::string();
}

// Makes the row of the query's parameter `name` current. Parameter names ignore letter case,
// as the statement that binds them does: :YEAR and :Year are one parameter with one row.
bool LocateParam(TConfigCursor& params, const TConfigValue& queryId, const std::string& name) {
    const int queryField = params.FieldIndex("ID_QUERIES");
    const int nameField = params.FieldIndex("PARAM_NAME");
    for (int row = 0; row < params.RecordCount(); ++row)
        if (params.ValueAt(row, queryField) == queryId &&
            fb::SameParamName(TextAt(params, row, nameField), name)) {
            params.MoveTo(row);
            return true;
        }
    return false;
}

// Rows naming one parameter in different letter case (earlier versions told them apart) are
// merged into one: the first that holds a value stays, so no value the user saved is lost
// while another one is bound.
void DropDuplicateParamRows(TConfigCursor& params) {
    const int nameField = params.FieldIndex("PARAM_NAME");
    const int valueField = params.FieldIndex("PARAM_VALUE");
    const auto hasValue = [&](int row) {
        return !std::holds_alternative<std::monostate>(params.ValueAt(row, valueField));
    };
    // Invariant: the rows before `row` name different parameters; dropping either of the
    // pair keeps it.
    for (int row = 1; row < params.RecordCount();) {
        const std::string name = TextAt(params, row, nameField);
        int earlier = 0;
        while (earlier < row && !fb::SameParamName(TextAt(params, earlier, nameField), name))
            ++earlier;
        if (earlier == row) {
            ++row;
            continue;
        }
        params.MoveTo(!hasValue(earlier) && hasValue(row) ? earlier : row);
        params.Delete();
    }
}

} // namespace

void TApplicationData::SyncQueryParams() {
    PostIfEditing(params_);
    if (!queries_.Active() || queries_.RecordCount() == 0 ||
        queries_.State() == TCursorState::csInsert)
        return;
    const TConfigValue queryId = queries_.Value("ID");
    const std::vector<fb::TParamOccurrence> scanned =
        fb::ScanParamNames(queries_.AsString("SQL_TEXT"));

    params_.First();
    while (!params_.Eof() && params_.RecordCount() > 0) {
        const std::string name = params_.AsString("PARAM_NAME");
        const bool used = std::any_of(scanned.begin(), scanned.end(), [&](const auto& p) {
            return fb::SameParamName(p.name, name);
        });
        if (used)
            params_.Next();
        else
            params_.Delete();
    }
    DropDuplicateParamRows(params_);

    for (const fb::TParamOccurrence& p : scanned) {
        if (LocateParam(params_, queryId, p.name)) {
            if (!params_.IsNull("PARAM_VALUE") && IsBlank(params_.AsString("PARAM_VALUE"))) {
                params_.Edit();
                params_.Clear("PARAM_VALUE");
                params_.Post();
            }
        } else {
            params_.Insert();
            params_.SetString("PARAM_NAME", p.name);
            params_.Post();
        }
    }
}

void TApplicationData::ApplySavedParamValues(fb::TFbStatement& statement) {
    PostIfEditing(params_);
    TConfigValue queryId;
    if (queries_.RecordCount() > 0)
        queryId = queries_.Value("ID");
    for (int i = 0; i < statement.ParamCount(); ++i) {
        const std::string& name = statement.ParamName(i);
        if (LocateParam(params_, queryId, name) && !params_.IsNull("PARAM_VALUE"))
            statement.SetText(i, params_.AsString("PARAM_VALUE"));
        else
            statement.SetNull(i);
    }
}

void TApplicationData::LocateQueryByName(const std::string& name) {
    if (!queries_.Locate({"NAME"}, {name}, true))
        throw EConfigError("Query " + name + " not found!");
}

void TApplicationData::pFIBDatabasesNewRecord(TConfigCursor& cursor) {
    cursor.SetBoolean("REFRESH_DATA", true);
}

void TApplicationData::pFIBDatabasesBeforePost(TConfigCursor& cursor) {
    // Every cube row carries its database's alias, and a refresh replaces a database's rows
    // by it: an alias must name exactly one database.
    const QString alias = QString::fromStdString(cursor.AsString("ALIAS_NAME")).trimmed();
    if (alias.isEmpty())
        throw EConfigError("Please enter an alias for the database: the rows of a cube are "
                           "told apart by the alias of the database they came from.");
    const int field = cursor.FieldIndex("ALIAS_NAME");
    for (int row = 0; row < cursor.RecordCount(); ++row) {
        if (row == cursor.CurrentRow())
            continue;
        const auto* other = std::get_if<std::string>(&cursor.ValueAt(row, field));
        if (other &&
            QString::fromStdString(*other).trimmed().compare(alias, Qt::CaseInsensitive) == 0)
            throw EConfigError(
                "The alias \"" + alias.toStdString() +
                "\" is already used by another database. Please choose another one.");
    }
}

void TApplicationData::pFIBQueriesNewRecord(TConfigCursor& cursor) {
    // ID is drawn only when the row is posted, so this reads "<New Query 0>".
    cursor.SetString("NAME", "<New Query " + std::to_string(cursor.AsInteger("ID")) + ">");
}

void TApplicationData::pFIBParamsNewRecord(TConfigCursor& cursor) {
    if (queries_.RecordCount() > 0)
        cursor.SetInteger("ID_QUERIES", queries_.AsInteger("ID"));
}

} // namespace orv::config

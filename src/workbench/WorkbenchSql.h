#pragma once
// The SQL the workbench writes itself, and how a database column is told to the builder.

#include "querybuilder/ui/QBFieldTypes.h"

#include <string>

namespace orv::fb {
struct TFbColumn;
}

namespace orv::workbench {

// Every relation of the database, tables and views alike (a view has its source text).
inline constexpr const char* kRelationsStatement =
    "SELECT R.RDB$RELATION_NAME, R.RDB$VIEW_SOURCE FROM RDB$RELATIONS R\n"
    "ORDER BY R.RDB$RELATION_NAME";
inline constexpr const char* kProceduresStatement =
    "SELECT PR.RDB$PROCEDURE_NAME FROM RDB$PROCEDURES PR\n"
    "ORDER BY PR.RDB$PROCEDURE_NAME";

// An object name as it goes into SQL text: from dialect 3 on a quoted identifier (inner
// double quotes doubled), so that any name, whatever its letters, names exactly that object
// and can never become part of the statement; dialect 1 has no quoted identifiers.
std::string QuoteObjectName(const std::string& name, int dialect);

// A statement that yields the columns of a table, view or procedure and no rows.
std::string FieldListStatement(const std::string& quotedName);

// Where a token the parser stopped at lies in the text it was given: the scanner's position
// is the 1-based index of the character after the token, in bytes of that text (line breaks
// counted as they stand, CR LF as two). Kept inside the text.
struct TTokenSelection {
    int start = 0; // 0-based byte offset
    int length = 0;
};
TTokenSelection TokenSelection(int scannerPosition, int tokenLength, int textLength);

// The field type a builder window shows for a result column.
qb::ui::TQBFieldType BuilderFieldType(const fb::TFbColumn& column);

} // namespace orv::workbench

#pragma once

#include "querybuilder/TQBJoinDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::qb {

class TQBTableDef;
class TQBFieldDef;

// What changed in the query model, so that a window refreshes only what it shows.
enum TQBChangeKind : std::uint8_t {
    qckReset = 0,        // the whole model was replaced (parse, clear, copy): read it again
    qckTableAdded = 1,   // Table joined the query
    qckTableRemoved = 2, // the table TableRef / TableName left the query (Table is nullptr)
    qckTableChanged = 3, // Table's name or kind changed
    qckAliasRenamed = 4, // Table's alias went from OldTableRef to TableRef
    qckFieldAdded = 5,   // Field joined Table: an output field (a checked row) or argument
    qckFieldRemoved = 6, // the field FieldText / FieldAlias left the table TableRef
    qckFieldChanged = 7, // Field's text, alias, kind, arguments, value or output position
    qckJoinAdded = 8,    // Join (JoinAfter) joined the query
    qckJoinRemoved = 9,  // the join JoinBefore left the query (Join is nullptr)
    qckJoinChanged =
        10, // Join's tables, fields, operator or type went from JoinBefore to JoinAfter
    qckWhereChanged = 11,  // anything in the WHERE conditions
    qckHavingChanged = 12, // anything in the HAVING conditions
    qckGroupByChanged = 13,
    qckOrderByChanged = 14,
    qckOptionsChanged = 15, // DISTINCT, format, name comparison, dialect, server, FIRST/SKIP, ROWS
};

// One change. The pointers name the item while it is still in the model when the change is
// delivered; they are nullptr for an item that has left it since. The texts are the item's
// names at the time of the change, for finding a window or a row by name.
struct TQBChange {
    TQBChangeKind Kind = qckReset;
    TQBTableDef* Table = nullptr;
    TQBFieldDef* Field = nullptr;
    TQBJoinDef* Join = nullptr;
    // Alias, or name, of the table concerned; after the change for qckAliasRenamed.
    std::string TableRef{};
    // qckAliasRenamed, and qckTableChanged after a new name: the alias, or name, before.
    std::string OldTableRef{};
    std::string TableName{};
    std::string FieldText{};
    std::string FieldAlias{};
    // qckJoinChanged and qckJoinRemoved: the values before; qckJoinAdded, qckJoinChanged: after.
    TQBJoinValues JoinBefore{};
    TQBJoinValues JoinAfter{};
};

using TQBChanges = std::vector<TQBChange>;

} // namespace orv::qb

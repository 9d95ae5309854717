#pragma once

#include <string>

namespace orv::qb {

class TQBSelectParser;
class TQBTableDef;

// Rewrites every place of the model that qualifies a name with table's old reference so that
// it uses the new one: joins, output fields and their expressions, WHERE and HAVING
// conditions, GROUP BY and ORDER BY entries. Only whole qualifiers are matched, by the name
// rules of the parser (quotes, dialect case). When another table of the query answers to the
// old reference too, only the joins bound to table follow: the texts cannot be told apart.
// Runs before the table takes its new alias.
void RenameTableReferences(TQBSelectParser& parser, TQBTableDef& table, const std::string& oldRef,
                           const std::string& newRef);

} // namespace orv::qb

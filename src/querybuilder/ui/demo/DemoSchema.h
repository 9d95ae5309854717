#pragma once

#include "querybuilder/ui/QBFieldTypes.h"

#include <map>
#include <string>

namespace orv::qb::demo {

// Columns by table name: a small order-entry schema, plus whatever a SELECT text names.
using TDemoSchema = std::map<std::string, ui::TQBFieldSource>;

TDemoSchema BuiltInSchema();
// Adds every column the text qualifies with a table's name or alias ("T.COL") to that table,
// and every table of the text that the schema does not know.
void AddColumnsNamedIn(TDemoSchema& schema, const std::string& sql);

} // namespace orv::qb::demo

#pragma once

#include "querybuilder/TQBSelectParser.h"

#include <string>

namespace orv::qb::test {

// One line per part of the model, for comparing parse results as text:
//   tables: [name|alias] text:kind AS alias #order, ...; [...]
//   joins: L.f=R.f/type, ...
//   where: All(left op operand|operand, Any(...))
//   having: ...   group: a, b   order: a, b desc   distinct
std::string DescribeModel(const TQBSelectParser& parser);

// Generated SQL with CR LF shown as "\n", for readable expectations.
std::string WithNewlines(const std::string& sql);

} // namespace orv::qb::test

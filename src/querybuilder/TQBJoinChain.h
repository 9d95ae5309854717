#pragma once

#include <string>

namespace orv::qb {

class TQBTableDefs;
class TQBJoinDefs;

// The FROM text: tables connected by joins are written as JOIN chains, the rest after them,
// separated by "," and a line break. Raises "Cannot build right JOIN expression for this
// query" when the joins of a group of tables admit no chain.
std::string BuildFromText(const TQBTableDefs& tables, const TQBJoinDefs* joins);

} // namespace orv::qb

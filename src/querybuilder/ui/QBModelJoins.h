#pragma once

#include "querybuilder/TQBJoinDef.h"

#include <string>
#include <string_view>

namespace orv::qb {
class TQBSelectParser;
}

// The canvas's access to the model's join conditions. A link is read from its join's first
// window to its second; the condition behind it may have been written either way round, so
// look-ups try both directions and say which one matched.
namespace orv::qb::ui {

using TQBConditionMatch = TQBJoinMatch;

TQBConditionMatch FindCondition(const TQBSelectParser& parser, std::string_view table1,
                                std::string_view field1, std::string_view table2,
                                std::string_view field2);

// A comparison read from the other side ("<" becomes ">").
std::string MirrorOperator(std::string_view op);

// Adds the condition table1.field1 = table2.field2 and binds it to the model's tables
// alone. Raises the model's binding error, adding nothing, when a table is missing.
TQBJoinDef& AddBoundCondition(TQBSelectParser& parser, const std::string& table1,
                              const std::string& field1, const std::string& table2,
                              const std::string& field2, TQBJoinType type);

void DeleteCondition(TQBSelectParser& parser, const TQBJoinDef& condition);

// Stores the link's operator and join type in its condition, turned round when the
// condition reads the other way.
void SetConditionFromLink(const TQBConditionMatch& match, TQBJoinType type, const std::string& op);

} // namespace orv::qb::ui

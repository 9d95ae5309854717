/*
 * Thin wrappers that turn the canvas's link operations into calls on the parser's join collection,
 * and keep a condition's operator and join type matching the direction it was stored in.
 */
#include "querybuilder/ui/QBModelJoins.h"

#include "querybuilder/TQBSelectParser.h"

namespace orv::qb::ui {

TQBConditionMatch FindCondition(const TQBSelectParser& parser, std::string_view table1,
                                std::string_view field1, std::string_view table2,
                                std::string_view field2) {
    return parser.Joins().FindEither(table1, field1, table2, field2);
}

std::string MirrorOperator(std::string_view op) {
    // An operator with no mirrored form comes back unchanged.
    return MirroredRelate(op).value_or(std::string(op));
}

TQBJoinDef& AddBoundCondition(TQBSelectParser& parser, const std::string& table1,
                              const std::string& field1, const std::string& table2,
                              const std::string& field2, TQBJoinType type) {
    // Only the two sides and the join type are set; the operator keeps the default of
    // TQBJoinValues.
    TQBJoinValues values;
    values.LeftTable = table1;
    values.LeftField = field1;
    values.RightTable = table2;
    values.RightField = field2;
    values.JoinType = type;
    return parser.Joins().AddJoin(values);
}

void DeleteCondition(TQBSelectParser& parser, const TQBJoinDef& condition) {
    parser.Joins().Remove(&condition);
}

void SetConditionFromLink(const TQBConditionMatch& match, TQBJoinType type, const std::string& op) {
    // An empty match (no condition behind the link) changes nothing.
    if (!match)
        return;
    // The stored values are copied, edited and written back in one SetValues call. Example: a link
    // A to B with "<" over a condition stored as B first is written as ">" with the mirrored join
    // type.
    TQBJoinValues values = match.Join->Values();
    values.JoinType = match.Reversed ? MirroredJoinType(type) : type;
    values.Relate = match.Reversed ? MirrorOperator(op) : op;
    match.Join->SetValues(values);
}

} // namespace orv::qb::ui

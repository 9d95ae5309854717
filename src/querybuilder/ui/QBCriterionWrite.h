#pragma once

#include <string>

namespace orv::qb {
class TQBCriterion;
class TQBCriterions;
class TQBFunctionDef;
class TQBOperators;
class TQBSelectParser;
struct TQBOperator;
} // namespace orv::qb

// How the criteria panels change a criterion of the model. Every function changes the model
// in one update bracket, so observers hear once. Blank slots are stored as empty expressions:
// the model leaves such a condition out of the SQL until it is filled in.
namespace orv::qb::ui {

// A call of one of the parser's aggregate functions.
bool IsAggregateCall(const TQBFunctionDef& node, const TQBSelectParser& parser);

// The left side becomes an expression with text; with an aggregate around it, the
// aggregate's argument does.
void WriteLeftText(TQBCriterion& criterion, const std::string& text, bool insideAggregate);
// Sets the operator and gives the criterion as many operands as the operator has slots:
// surplus operands go, missing ones are added blank. A list keeps its items when the new
// operator takes a list too.
void WriteOperator(TQBCriterion& criterion, const TQBOperator& op);
// Puts an aggregate around the left side, renames it, or (empty name) takes it away again.
void WriteLeftAggregate(TQBCriterion& criterion, const std::string& aggregate,
                        const TQBSelectParser& parser);
// The same on the first operand.
void WriteRightAggregate(TQBCriterion& criterion, const std::string& aggregate,
                         const TQBSelectParser& parser);
// Writes value slot (0-based) of the criterion; op is its operator, if one of the table.
void WriteValue(TQBCriterion& criterion, const TQBOperator* op, int slot, const std::string& text,
                bool insideAggregate);
// A new blank condition with the first operator of the table, appended to group.
TQBCriterion& AddBlankCriterion(TQBCriterions& group, const TQBOperators& operators);
// Moves the condition into a new All group of its own, as its first member; returns it.
TQBCriterion& ComposeCriterion(TQBCriterion& criterion);

} // namespace orv::qb::ui

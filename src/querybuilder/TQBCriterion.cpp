/*
 * Builds and writes the conditions of WHERE and HAVING clauses. A criterion owns its left
 * expression and its operands, and creates a nested group on first use. The operator is kept by
 * caption and looked up in the parser's operator list whenever SQL is written. That lookup gives
 * its keyword, value count, separator keyword, prefix and postfix. A group joins its children's
 * SQL with AND or OR according to its kind, adds NOT for negating kinds and brackets children
 * where needed. Incomplete conditions write nothing and are skipped.
 */
#include "querybuilder/TQBCriterion.h"

#include "querybuilder/QBStringUtils.h"
#include "querybuilder/TQBSelectParser.h"

namespace orv::qb {

// The operands list has this criterion as its owner item. The left expression sits in no
// collection and is linked back through SetOwnerItem, so its changes and parser lookups still
// reach this criterion.
TQBCriterion::TQBCriterion()
    : FOperands(std::make_unique<TQBFunctionDefs>(this)),
      FLeftExpression(std::make_unique<TQBFunctionDef>()) {
    FLeftExpression->SetOwnerItem(this);
}

TQBCriterion::~TQBCriterion() = default;

TQBCriterions& TQBCriterion::Group() const {
    // This is const, yet it creates the group when asked. IsGroup does not create it, so code that
    // only tests should call IsGroup.
    if (!FGroup)
        FGroup = std::make_unique<TQBCriterions>(const_cast<TQBCriterion*>(this));
    return *FGroup;
}

bool TQBCriterion::IsGroup() const {
    return FGroup && FGroup->Count() > 0;
}

void TQBCriterion::SetOperatorCaption(std::string caption) {
    FOperatorCaption = std::move(caption);
    Changed();
}

void TQBCriterion::SetParser(TQBSelectParser* parser) {
    // The old parser is read before the link changes, so CheckCaption runs only when the reachable
    // parser changes to a non-null one.
    const TQBSelectParser* old = Parser();
    TQBCollectionItem::SetParser(parser);
    if (FGroup)
        FGroup->SetParser(parser);
    FOperands->SetParser(parser);
    FLeftExpression->SetParser(parser);
    if (parser && parser != old)
        CheckCaption();
}

void TQBCriterion::CheckCaption() {
    const TQBSelectParser* parser = Parser();
    if (!parser)
        return;
    const TQBOperators& operators = parser->Operators();
    // A caption the parser's operator list does not know falls back to its first operator. An
    // empty list leaves the caption as it is.
    if (operators.Count() > 0 && !operators.FindByCaption(FOperatorCaption))
        FOperatorCaption = operators[0].Caption;
}

std::string TQBCriterion::NodeSQL(const TQBFunctionDef& node) const {
    // Only a plain field with no arguments is split and requoted. Without a parser the quote char
    // is a double quote, and text a.b is written as the quoted a, a dot and the quoted b.
    if (node.Kind() != qekField || node.ArgCount() > 0)
        return node.GetSQL();
    const TQBSelectParser* parser = Parser();
    const char q = parser ? parser->Scanner().IdentQuoteChar() : '"';
    const std::string qualifier = Trim(ExtractQualifier(node.Text(), q, q));
    const std::string name = Trim(ExtractName(node.Text(), q, q));
    if (!qualifier.empty() && !name.empty())
        return QuoteItemName(qualifier) + "." + QuoteItemName(name);
    if (!qualifier.empty())
        return QuoteItemName(qualifier);
    if (!name.empty())
        return QuoteItemName(name);
    return QuoteItemName(node.Text());
}

namespace {

// A node with no text, or a call whose every argument is blank (an aggregate put around a
// side not yet typed). The string literal '' has no text either, but it is a value.
bool IsBlankNode(const TQBFunctionDef& node) {
    if (node.Kind() == qekString)
        return false;
    if (node.ArgCount() == 0)
        return Trim(node.Text()).empty();
    for (int i = 0; i < node.ArgCount(); ++i)
        if (!IsBlankNode(node.Args()[i]))
            return false;
    return true;
}

} // namespace

bool TQBCriterion::Incomplete() const {
    if (IsGroup())
        return false;
    if (IsBlankNode(*FLeftExpression))
        return true;
    const TQBSelectParser* parser = Parser();
    const TQBOperator* op = parser ? parser->Operators().FindByCaption(FOperatorCaption) : nullptr;
    const int operandCount = FOperands->Count();
    // An unknown operator, or no parser, counts as complete, and so does an operator taking no
    // values.
    if (!op || op->Count == 0)
        return false;
    // With no operands, the condition is incomplete only for an operator needing two or more
    // values or a comma list. So a boolean column written alone passes.
    if (operandCount == 0)
        return op->Count > 1 || op->CommaList;
    // For a comma list every given operand is a slot, otherwise the operator's Count is. An
    // operator with Count 2 and one operand gives 1 < 2, so the condition is incomplete.
    const int slots = op->CommaList ? operandCount : op->Count;
    if (operandCount < slots)
        return true;
    for (int i = 0; i < slots; ++i)
        if (IsBlankNode((*FOperands)[i]))
            return true;
    return false;
}

std::string TQBCriterion::GetSQL() const {
    if (!IsGroup() && Incomplete())
        return {};
    const TQBSelectParser* parser = Parser();
    const TQBOperator* op = parser ? parser->Operators().FindByCaption(FOperatorCaption) : nullptr;
    std::string operatorText;
    std::string right;
    if (op) {
        operatorText = op->Name;
        std::string side;
        const int operandCount = FOperands->Count();
        if (op->CommaList) {
            for (int i = 0; i < operandCount; ++i) {
                if (i > 0)
                    side += ",";
                side += NodeSQL((*FOperands)[i]);
            }
        } else {
            // Count slots are written, and a missing operand becomes a space. The Relate keyword
            // goes between slots only while i < operandCount. Count 2, Relate AND and operands 1
            // and 5 give "1 AND 5".
            for (int i = 1; i <= op->Count; ++i) {
                side += i <= operandCount ? NodeSQL((*FOperands)[i - 1]) : std::string(" ");
                if (i < operandCount)
                    side = side + " " + FormatKeyword(op->Relate) + " ";
            }
        }
        right = op->Prefix + side + op->Postfix;
    } else {
        // An unknown caption is written as the operator itself, with no right side.
        operatorText = FOperatorCaption;
    }
    // A group ignores the operator text built above and writes its children.
    if (IsGroup())
        return FGroup->GetSQL();
    const std::string left = NodeSQL(*FLeftExpression);
    if (!Trim(right).empty())
        return left + " " + FormatKeyword(operatorText) + " " + right;
    // A one-value operator whose right side is blank writes the left side alone, as for a boolean
    // column.
    if (op && op->Count == 1)
        return left;
    return left + " " + FormatKeyword(operatorText);
}

void TQBCriterion::Assign(const TQBCriterion& source) {
    if (&source == this)
        return;
    AssignParserLink(source);
    // The group is copied only if the source has one. Otherwise this criterion's existing group is
    // emptied through DeleteAll, without deletion cascades.
    if (source.FGroup)
        Group().Assign(*source.FGroup);
    else if (FGroup)
        FGroup->DeleteAll();
    FOperatorCaption = source.FOperatorCaption;
    FOperands->Assign(*source.FOperands);
    FLeftExpression->Assign(*source.FLeftExpression);
    Changed();
}

void TQBCriterions::SetGroupKind(TQBGroupKind kind) {
    FGroupKind = kind;
    Changed();
}

std::string TQBCriterions::GetSQL() const {
    const TQBSelectParser* parser = Parser();
    auto keyword = [parser](std::string_view text) {
        return parser ? parser->FormatKeyword(text) : std::string(text);
    };
    // Without a parser every condition is bracketed; otherwise the script format decides.
    const bool alwaysBracket = !parser || parser->ScriptFormat().AlwaysBracketConditions;
    // All, NotAll and Not join with AND, while Any and None join with OR, so None writes NOT (a OR
    // b).
    const bool joinedByAnd =
        FGroupKind == qgkAll || FGroupKind == qgkNotAll || FGroupKind == qgkNot;
    const std::string connector = keyword(joinedByAnd ? " AND " : " OR ");
    std::string text;
    for (const auto& child : FItems) {
        const std::string sql = child->GetSQL();
        if (sql.empty())
            continue;
        if (!text.empty())
            text += connector + "\r\n  ";
        // A nested any-group of two or more is bracketed even when brackets are off, so its ORs
        // stay together inside the surrounding connector.
        const bool bracket = alwaysBracket || (child->IsGroup() && child->Group().Count() > 1 &&
                                               child->Group().GroupKind() == qgkAny);
        text += bracket ? "(" + sql + ")" : sql;
    }
    if (!text.empty() &&
        (FGroupKind == qgkNone || FGroupKind == qgkNotAll || FGroupKind == qgkNot)) {
        // Count includes children that wrote nothing. Three children of which two are written
        // still give NOT (a AND b), and a single child gives NOT a.
        text = Count() < 2 ? keyword("NOT") + " " + text : keyword("NOT") + " (" + text + ")";
    }
    // Only the top-level group ends with a line break.
    if (!text.empty() && !OwnerCriterion())
        text += "\r\n";
    return text;
}

void TQBCriterions::Assign(const TQBCriterions& source) {
    if (&source == this)
        return;
    TQBUpdateGuard guard(*this);
    FGroupKind = source.FGroupKind;
    // DeleteAll drops the old criteria without deletion cascades before the copies are added.
    DeleteAll();
    for (const auto& criterion : source)
        Add().Assign(*criterion);
    Changed();
}

std::string TQBWhereItems::GetSQL() const {
    const std::string group = TQBCriterions::GetSQL();
    if (group.empty())
        return {};
    return FormatKeyword("WHERE") + "\r\n  " + group;
}

std::string TQBHavingItems::GetSQL() const {
    const TQBSelectParser* parser = Parser();
    // HAVING is written only while GROUP BY has entries, and never without a parser.
    if (!parser || parser->GroupBy().Count() == 0)
        return {};
    const std::string group = TQBCriterions::GetSQL();
    if (group.empty())
        return {};
    return FormatKeyword("HAVING") + "\r\n  " + group;
}

} // namespace orv::qb

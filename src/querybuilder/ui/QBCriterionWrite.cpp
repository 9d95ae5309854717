/*
 * Writes edits from the criteria grid into a TQBCriterion: the left expression, the operator,
 * operand values, aggregate wrappers, new blank criteria, and turning a condition into a group.
 * Each public write opens a TCriterionUpdate first, so its several model steps sit inside one
 * BeginUpdate/EndUpdate bracket. The local helpers replace expression trees in place.
 */
#include "querybuilder/ui/QBCriterionWrite.h"

#include "querybuilder/TQBSelectParser.h"

namespace orv::qb::ui {

namespace {

// Holds the model's update bracket open, so that a write made of several steps is heard once.
class TCriterionUpdate {
public:
    explicit TCriterionUpdate(TQBCriterion& criterion) : FNotifier(NotifierOf(criterion)) {
        if (FNotifier)
            FNotifier->BeginUpdate();
    }
    ~TCriterionUpdate() {
        if (FNotifier)
            FNotifier->EndUpdate();
    }
    TCriterionUpdate(const TCriterionUpdate&) = delete;
    TCriterionUpdate& operator=(const TCriterionUpdate&) = delete;

private:
    // Prefers the parser's change notifier and otherwise uses the owning collection; when it
    // returns null, no bracket is opened.
    static TQBNotifier* NotifierOf(TQBCriterion& criterion) {
        if (TQBSelectParser* parser = criterion.Parser())
            return &parser->Changes();
        return criterion.Collection();
    }
    TQBNotifier* FNotifier;
};

void SetExpression(TQBFunctionDef& node, const std::string& text) {
    // Clearing first drops any kind and arguments the node had before, so the node becomes a plain
    // expression.
    node.Clear();
    node.SetKind(qekExpression);
    node.SetText(text);
}

void SetSingleArgument(TQBFunctionDef& call, const std::string& text) {
    // Keeps the call's name and kind and replaces its arguments with one expression: with text y,
    // SUM(x) becomes SUM(y).
    call.Args().Clear();
    SetExpression(call.Args().Add(), text);
}

TQBFunctionDef& AddBlank(TQBFunctionDefs& nodes) {
    TQBFunctionDef& node = nodes.Add();
    node.SetKind(qekExpression);
    return node;
}

void WrapInAggregate(TQBFunctionDef& node, const std::string& aggregate,
                     const TQBSelectParser& parser) {
    // A node that is already an aggregate call only changes its name: SUM(x) becomes AVG(x).
    if (IsAggregateCall(node, parser)) {
        node.SetText(aggregate);
        return;
    }
    // The node is copied out before Clear wipes it, because that copy becomes the argument: x
    // becomes AVG(x).
    TQBFunctionDef inner;
    inner.Assign(node);
    node.Clear();
    node.SetText(aggregate);
    node.SetKind(qekFunction);
    node.Args().Add().Assign(inner);
}

void UnwrapAggregate(TQBFunctionDef& node, const TQBSelectParser& parser) {
    if (!IsAggregateCall(node, parser))
        return;
    if (node.ArgCount() == 1) {
        // The argument is copied out before node.Assign overwrites the node that owns it; SUM(x)
        // becomes x. With no argument or several, a blank expression is left instead.
        TQBFunctionDef inner;
        inner.Assign(node.Args()[0]);
        node.Assign(inner);
    } else {
        SetExpression(node, {});
    }
}

} // namespace

bool IsAggregateCall(const TQBFunctionDef& node, const TQBSelectParser& parser) {
    // The text only counts as an aggregate when it is used as a call; an expression that is just
    // the word SUM, with no arguments, is not an aggregate call.
    return (node.Kind() == qekFunction || node.ArgCount() > 0) && parser.IsAggregate(node.Text());
}

void WriteLeftText(TQBCriterion& criterion, const std::string& text, bool insideAggregate) {
    TCriterionUpdate update(criterion);
    TQBFunctionDef& left = criterion.LeftExpression();
    // When the left side is an aggregate with arguments, the text goes inside the call and the
    // aggregate stays.
    if (insideAggregate && left.ArgCount() > 0)
        SetSingleArgument(left, text);
    else
        SetExpression(left, text);
}

void WriteOperator(TQBCriterion& criterion, const TQBOperator& op) {
    TCriterionUpdate update(criterion);
    const TQBSelectParser* parser = criterion.Parser();
    // The old operator is looked up before the caption changes, because the caption is the only
    // way to find it.
    const TQBOperator* old =
        parser ? parser->Operators().FindByCaption(criterion.OperatorCaption()) : nullptr;
    criterion.SetOperatorCaption(op.Caption);
    // Moving from one comma-list operator to another keeps the typed list.
    if (op.CommaList && old && old->CommaList)
        return;
    TQBFunctionDefs& operands = criterion.Operands();
    // The operand count is cut or padded from the end, so earlier values survive: going from two
    // operands to one deletes only the second.
    const int slots = op.CommaList ? 1 : op.Count;
    while (operands.Count() > slots)
        operands.Delete(operands.Count() - 1);
    while (operands.Count() < slots)
        AddBlank(operands);
}

void WriteLeftAggregate(TQBCriterion& criterion, const std::string& aggregate,
                        const TQBSelectParser& parser) {
    TCriterionUpdate update(criterion);
    if (aggregate.empty())
        UnwrapAggregate(criterion.LeftExpression(), parser);
    else
        WrapInAggregate(criterion.LeftExpression(), aggregate, parser);
}

void WriteRightAggregate(TQBCriterion& criterion, const std::string& aggregate,
                         const TQBSelectParser& parser) {
    TCriterionUpdate update(criterion);
    TQBFunctionDefs& operands = criterion.Operands();
    if (aggregate.empty()) {
        // Only the first operand can carry an aggregate.
        if (operands.Count() > 0)
            UnwrapAggregate(operands[0], parser);
        return;
    }
    // A blank operand is added first, so an empty right side still has a node to wrap.
    if (operands.Count() == 0)
        AddBlank(operands);
    WrapInAggregate(operands[0], aggregate, parser);
}

void WriteValue(TQBCriterion& criterion, const TQBOperator* op, int slot, const std::string& text,
                bool insideAggregate) {
    TCriterionUpdate update(criterion);
    TQBFunctionDefs& operands = criterion.Operands();
    if (op && op->CommaList) {
        // The whole list is one slot, kept as one expression: "1,2,3" is written as typed.
        operands.Clear();
        SetExpression(operands.Add(), text);
        return;
    }
    // Blank operands are padded up to slot: slot 2 with no operands adds three.
    while (operands.Count() <= slot)
        AddBlank(operands);
    TQBFunctionDef& node = operands[slot];
    if (slot == 0 && insideAggregate && node.ArgCount() > 0)
        SetSingleArgument(node, text);
    else
        SetExpression(node, text);
}

TQBCriterion& AddBlankCriterion(TQBCriterions& group, const TQBOperators& operators) {
    // The guard brackets both the add and the operator write. The first operator becomes the
    // default; when there are no operators, the caption stays unset and no operands are added.
    TQBUpdateGuard guard(group);
    TQBCriterion& criterion = group.Add();
    criterion.LeftExpression().SetKind(qekExpression);
    if (operators.Count() > 0)
        WriteOperator(criterion, operators[0]);
    return criterion;
}

TQBCriterion& ComposeCriterion(TQBCriterion& criterion) {
    TCriterionUpdate update(criterion);
    // The criterion's condition is copied into a new member of its own group, which is then set to
    // qgkAll. The member is returned so the caller can go on editing the moved condition.
    TQBCriterion& member = criterion.Group().Add();
    member.LeftExpression().Assign(criterion.LeftExpression());
    member.Operands().Assign(criterion.Operands());
    member.SetOperatorCaption(criterion.OperatorCaption());
    criterion.Group().SetGroupKind(qgkAll);
    // The group keeps no condition of its own: emptied again later, it writes nothing.
    criterion.LeftExpression().Clear();
    criterion.Operands().Clear();
    return member;
}

} // namespace orv::qb::ui

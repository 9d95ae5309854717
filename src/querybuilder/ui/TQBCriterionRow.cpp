/*
 * Keeps the tree of panel lines that mirrors the model's criteria. ReadFrom copies a criterion,
 * recursively for groups, into display texts and then calls BuildControls, which turns that state
 * into indexed controls whose widths the panel fills in later. Each line owns its children through
 * unique_ptr and points back to its parent, and level, numbering and containment walk that parent
 * chain.
 */
#include "querybuilder/ui/TQBCriterionRow.h"

#include "querybuilder/TQBSelectParser.h"
#include "querybuilder/ui/QBCriterionWrite.h"

#include <algorithm>

namespace orv::qb::ui {

namespace {

constexpr int MaxControlChars = 50;
const QString BlankControlText(9, QLatin1Char(' '));

} // namespace

QString ControlDisplayText(const std::string& text) {
    if (text.empty())
        return BlankControlText;
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // For example, a 60-character text shows its first 50 characters followed by "...", 53 in all.
    if (shown.size() > MaxControlChars)
        shown = shown.left(MaxControlChars) + QStringLiteral("...");
    return shown;
}

const std::vector<std::string>& GroupKindCaptions() {
    // Indexed by the group kind value; ReadFrom clamps a kind past the end to the last caption.
    static const std::vector<std::string> captions{"All", "Any", "None", "Not all", "Not"};
    return captions;
}

int TQBCriterionRow::Level() const {
    int level = 0;
    for (const TQBCriterionRow* row = Parent; row; row = row->Parent)
        ++level;
    return level;
}

// Also 0 for a line that is no longer among its parent's children.
int TQBCriterionRow::Position() const {
    if (!Parent)
        return 0;
    const auto& siblings = Parent->Rows;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i) + 1;
    return 0;
}

std::string TQBCriterionRow::NumberText() const {
    if (!Parent)
        return " ";
    std::string text;
    // Each step calls Position, a linear search over the siblings, so the cost grows with depth
    // times sibling counts; a child of the root gets "1.", "2." and so on.
    for (const TQBCriterionRow* row = this; row->Parent; row = row->Parent)
        text.insert(0, std::to_string(row->Position()) + ".");
    return text;
}

// A comma-list operator keeps the whole list in one slot, a negative count becomes 0, and without
// an operator there is one slot per value read from the SQL.
int TQBCriterionRow::SlotCount() const {
    if (IsGroup())
        return 0;
    if (Operator)
        return Operator->CommaList ? 1 : std::max(0, Operator->Count);
    return static_cast<int>(Values.size());
}

bool TQBCriterionRow::Incomplete() const {
    return !IsGroup() && Criterion && Criterion->Incomplete();
}

// The reference stays valid when Rows grows, because the vector holds pointers and the line itself
// does not move.
TQBCriterionRow& TQBCriterionRow::AddRow() {
    auto row = std::make_unique<TQBCriterionRow>();
    row->Parent = this;
    Rows.push_back(std::move(row));
    return *Rows.back();
}

void TQBCriterionRow::RemoveRow(const TQBCriterionRow& row) {
    // Destroys the matching child together with its whole subtree.
    std::erase_if(Rows, [&row](const auto& child) { return child.get() == &row; });
}

// Walks up from row, so a line contains itself as well as all of its descendants.
bool TQBCriterionRow::Contains(const TQBCriterionRow* row) const {
    for (; row; row = row->Parent)
        if (row == this)
            return true;
    return false;
}

// Each control's Index equals its place in Controls, matching TQBControlIndex. A group line gets
// three empty placeholders after its caption to keep the indexes aligned, and no value controls.
// Values is resized to SlotCount, padding with empty strings or dropping extras, so that each slot
// has a control.
void TQBCriterionRow::BuildControls(bool showAggregates) {
    Controls.clear();
    auto add = [this](std::string text) {
        Controls.push_back(TQBControl{
            .Row = this, .Text = std::move(text), .Index = static_cast<int>(Controls.size())});
    };
    add(NumberText());
    if (IsGroup()) {
        add(GroupCaption);
        for (int i = qciLeftText; i <= qciRightAggregate; ++i)
            add({});
        return;
    }
    add(showAggregates ? LeftAggregate : std::string());
    add(LeftText);
    add(Operator ? Operator->Caption : OperatorCaption);
    add(showAggregates ? RightAggregate : std::string());
    Values.resize(static_cast<size_t>(SlotCount()));
    for (const std::string& value : Values)
        add(value);
}

void TQBCriterionRow::ReadFrom(TQBCriterion& criterion, const TQBSelectParser& parser,
                               bool showAggregates) {
    // All earlier state is cleared first, so reading again drops the old child lines.
    Criterion = &criterion;
    Rows.clear();
    LeftText.clear();
    LeftAggregate.clear();
    RightAggregate.clear();
    Values.clear();
    GroupCaption.clear();
    if (criterion.IsGroup()) {
        const auto kind = static_cast<size_t>(criterion.Group().GroupKind());
        GroupCaption = GroupKindCaptions()[std::min(kind, GroupKindCaptions().size() - 1)];
        for (int i = 0; i < criterion.Group().Count(); ++i)
            AddRow().ReadFrom(criterion.Group()[i], parser, showAggregates);
        // A group read with no children starts collapsed.
        Expanded = !Rows.empty();
        Operator = nullptr;
        OperatorCaption.clear();
        BuildControls(showAggregates);
        return;
    }
    const TQBFunctionDef& left = criterion.LeftExpression();
    // Splits an aggregate call into its name, kept as the aggregate, and the SQL of its arguments,
    // shown as the left text.
    if (showAggregates && IsAggregateCall(left, parser)) {
        LeftAggregate = left.Text();
        LeftText = left.Args().GetSQL();
    } else {
        LeftText = left.GetSQL();
    }
    OperatorCaption = criterion.OperatorCaption();
    Operator = parser.Operators().FindByCaption(OperatorCaption);
    const TQBFunctionDefs& operands = criterion.Operands();
    // A comma-list operator joins every operand's SQL with commas into its single slot.
    if (Operator && Operator->CommaList) {
        std::string list;
        for (int i = 0; i < operands.Count(); ++i)
            list += (i > 0 ? "," : "") + operands[i].GetSQL();
        Values.push_back(list);
    } else {
        for (int i = 0; i < operands.Count(); ++i) {
            const TQBFunctionDef& operand = operands[i];
            // Only the first operand is checked for an aggregate call.
            if (i == 0 && showAggregates && IsAggregateCall(operand, parser)) {
                RightAggregate = operand.Text();
                Values.push_back(operand.Args().GetSQL());
            } else {
                Values.push_back(operand.GetSQL());
            }
        }
    }
    // A value made only of blanks is cleared so that it shows as the blank control text.
    for (std::string& value : Values)
        if (value.find_first_not_of(' ') == std::string::npos)
            value.clear();
    if (LeftText.find_first_not_of(' ') == std::string::npos)
        LeftText.clear();
    BuildControls(showAggregates);
}

} // namespace orv::qb::ui

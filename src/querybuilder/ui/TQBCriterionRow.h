#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace orv::qb {
class TQBCriterion;
class TQBSelectParser;
struct TQBOperator;
} // namespace orv::qb

namespace orv::qb::ui {

class TQBCriterionRow;

// One clickable part of a line of a criteria panel. Left and Width are in the panel's
// content coordinates; a control of width 0 is neither drawn nor reachable.
struct TQBControl {
    TQBCriterionRow* Row = nullptr;
    std::string Text;
    int Index = 0;
    int Left = 0;
    int Width = 0;
};

// Indexes of the controls of a line.
enum TQBControlIndex : int {
    qciNumber = 0,
    qciLeftAggregate = 1, // on a group line: the group kind caption
    qciGroupKind = 1,
    qciLeftText = 2,
    qciOperator = 3,
    qciRightAggregate = 4,
    qciFirstValue = 5,
};

// The text a control shows: nine blanks for an empty text (so that it can still be
// clicked), line breaks as blanks, and at most 50 characters followed by "...".
QString ControlDisplayText(const std::string& text);

// One line of a criteria panel: a group of conditions or one condition, with the model's
// criterion it edits. Owns its child lines.
class TQBCriterionRow {
public:
    TQBCriterionRow* Parent = nullptr;
    std::vector<std::unique_ptr<TQBCriterionRow>> Rows;
    std::string LeftText;
    std::string LeftAggregate;
    std::string RightAggregate;
    // Null while the criterion's caption names no operator of the table (raw words from SQL).
    const TQBOperator* Operator = nullptr;
    std::string OperatorCaption;
    std::vector<std::string> Values;
    std::string GroupCaption;
    bool Expanded = false;
    std::vector<TQBControl> Controls;
    // Null for the root line, which edits the whole WHERE or HAVING group.
    TQBCriterion* Criterion = nullptr;
    // The operator's name, kept while the operator table is being replaced.
    std::string RememberedOperatorName;

    bool IsGroup() const { return !GroupCaption.empty(); }
    bool IsRoot() const { return Parent == nullptr; }
    // 0 for the root line.
    int Level() const;
    // 1-based place among the parent's lines.
    int Position() const;
    // "2.3." from the places of the line and its ancestors; " " for the root line.
    std::string NumberText() const;
    // The number of value slots the operator takes.
    int SlotCount() const;
    bool Incomplete() const;

    TQBCriterionRow& AddRow();
    void RemoveRow(const TQBCriterionRow& row);
    bool Contains(const TQBCriterionRow* row) const;

    // Remakes the controls' texts and indexes from the line's state; widths are the panel's.
    void BuildControls(bool showAggregates);
    // Fills the line, and its children for a group, from a criterion of the model. With
    // aggregates (the HAVING panel) an aggregate call on either side is shown apart.
    void ReadFrom(TQBCriterion& criterion, const TQBSelectParser& parser, bool showAggregates);
};

// The caption of a group kind: "All", "Any", "None", "Not all" or "Not".
const std::vector<std::string>& GroupKindCaptions();

} // namespace orv::qb::ui

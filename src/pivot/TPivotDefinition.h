#pragma once

#include "pivot/PivotTypes.h"
#include "pivot/TPivotSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::pivot {

struct TPivotCustomTotal {
    TPivotSummaryKind kind = TPivotSummaryKind::pskSum;
    std::string displayFormat;
    std::string caption; // header text after the group's value; empty: the kind's text
    bool operator==(const TPivotCustomTotal&) const = default;
};

// One pivot field, bound to a table column by name. Every property is plain data: the
// grid and the layout files set them, the engine only reads them.
struct TPivotField {
    std::string columnName;
    TPivotArea area = TPivotArea::pvaFilter;
    int areaIndex = 0; // order within the area; ties keep field order
    bool visible = false;
    int width = 100;
    std::string caption; // empty: the column name
    TPivotSummaryKind summaryKind = TPivotSummaryKind::pskSum;
    std::string displayFormat; // for the field's values and its summaries; empty: general
    TPivotSortOrder sortOrder = TPivotSortOrder::psoAscending;
    std::string sortBySummaryField; // column name of a data field; empty: sort by value
    int topValueCount = 0;          // 0 shows every group
    bool showOthers = false;
    TPivotTotalsDisplay totalsDisplay = TPivotTotalsDisplay::ptdAutomatic;
    std::vector<TPivotCustomTotal> customTotals;
    // Value filter: the values whose rows are kept; no set keeps all. A filter is applied
    // while the field is visible in the filter, row or column area.
    std::optional<std::vector<TPivotValue>> shownValues;
    // Expansion: groups of this field follow expandedByDefault except those listed, each
    // by its group path on its axis (the values of the outer fields, then its own).
    bool expandedByDefault = true;
    std::vector<std::vector<TPivotValue>> toggledGroups;

    const std::string& DisplayCaption() const { return caption.empty() ? columnName : caption; }
    bool operator==(const TPivotField&) const = default;
};

// The view options of the grid and where totals stand.
struct TPivotOptions {
    bool showColumnFields = true;
    bool showDataFields = true;
    bool showFilterFields = true;
    bool showFilterSeparator = true;
    bool showRowFields = true;
    bool showColumnTotals = true;
    bool showRowTotals = true;
    bool showColumnGrandTotals = true;
    bool showRowGrandTotals = true;
    bool showTotalsForSingleValues = false;
    bool showGrandTotalsForSingleValues = false;
    TPivotTotalsLocation totalsLocation = TPivotTotalsLocation::ptlFar;
    bool operator==(const TPivotOptions&) const = default;
};

// What to compute and how to lay it out: a value that the grid edits and hands to the
// engine. Fields are kept in field order (the order of the table's columns).
struct TPivotDefinition {
    std::vector<TPivotField> fields;
    TPivotOptions options;

    // One invisible filter-area field per column with the formats a fresh cube gets:
    // integers "#0,0;-#0,0; ", floating point "#0,0.00##;-#0,0.00##; ", others none; and
    // the summary kinds of DefaultSummaryKind.
    static TPivotDefinition FromSource(const TPivotSource& source);

    TPivotField* FindField(std::string_view columnName);
    const TPivotField* FindField(std::string_view columnName) const;
    // The visible fields of an area in display order.
    std::vector<const TPivotField*> AreaFields(TPivotArea area) const;

    // Puts a field at `index` of `area` (clamped), visible, renumbering both areas.
    void MoveField(std::string_view columnName, TPivotArea area, int index);
    // Hides a field (back to the field list); its area is kept.
    void HideField(std::string_view columnName);

    bool IsGroupExpanded(const TPivotField& field, const std::vector<TPivotValue>& path) const;
    void SetGroupExpanded(std::string_view columnName, const std::vector<TPivotValue>& path,
                          bool expanded);
    void ExpandAll();
    void CollapseAll();

    bool operator==(const TPivotDefinition&) const = default;
};

// The formats a fresh field gets for a column of that kind.
std::string DefaultDisplayFormat(TPivotValueKind kind);
// The summary a fresh field starts with: Sum for numbers, Count for text, dates, times and
// booleans (a sum of them means nothing), as spreadsheets do.
TPivotSummaryKind DefaultSummaryKind(TPivotValueKind kind);

} // namespace orv::pivot

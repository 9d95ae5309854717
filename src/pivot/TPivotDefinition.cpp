/*
 * Builds and edits a pivot definition. FromSource gives each source column a hidden field with a
 * format and summary chosen by the column's kind, and every lookup goes by column name. Order
 * within an area lives in areaIndex, which MoveField renumbers for the visible fields of the areas
 * it touches by going through AreaFields. Expansion is a default per field plus a list of group
 * paths whose state differs from that default.
 */
#include "pivot/TPivotDefinition.h"

#include "pivot/TPivotError.h"
#include "pivot/TPivotSource.h"

#include <algorithm>

namespace orv::pivot {

std::string DefaultDisplayFormat(TPivotValueKind kind) {
    switch (kind) {
    case TPivotValueKind::pvkInteger:
        return "#0,0;-#0,0; ";
    case TPivotValueKind::pvkFloat:
        return "#0,0.00##;-#0,0.00##; ";
    // Every other kind, large integers included, gets an empty pattern, which is the general form.
    default:
        return {};
    }
}

TPivotSummaryKind DefaultSummaryKind(TPivotValueKind kind) {
    switch (kind) {
    case TPivotValueKind::pvkInteger:
    case TPivotValueKind::pvkLargeInt:
    case TPivotValueKind::pvkFloat:
        return TPivotSummaryKind::pskSum;
    default:
        return TPivotSummaryKind::pskCount;
    }
}

TPivotDefinition TPivotDefinition::FromSource(const TPivotSource& source) {
    TPivotDefinition definition;
    int index = 0;
    for (const auto& column : source.columns) {
        TPivotField field;
        field.columnName = column.name;
        // areaIndex starts as the column position, so the fields of one area sort in column order
        // until they are moved; area and visibility keep their defaults (filter area, hidden).
        field.areaIndex = index++;
        field.displayFormat = DefaultDisplayFormat(column.kind);
        field.summaryKind = DefaultSummaryKind(column.kind);
        definition.fields.push_back(std::move(field));
    }
    return definition;
}

TPivotField* TPivotDefinition::FindField(std::string_view columnName) {
    // A linear search that returns the first field with that name, so when names repeat the later
    // fields are never found.
    for (auto& field : fields)
        if (field.columnName == columnName)
            return &field;
    return nullptr;
}

const TPivotField* TPivotDefinition::FindField(std::string_view columnName) const {
    // Reuses the non-const search, which only reads.
    return const_cast<TPivotDefinition*>(this)->FindField(columnName);
}

std::vector<const TPivotField*> TPivotDefinition::AreaFields(TPivotArea area) const {
    std::vector<const TPivotField*> result;
    for (const auto& field : fields)
        if (field.visible && field.area == area)
            result.push_back(&field);
    // stable_sort keeps field order among equal areaIndex values.
    std::stable_sort(result.begin(), result.end(),
                     [](const auto* a, const auto* b) { return a->areaIndex < b->areaIndex; });
    return result;
}

void TPivotDefinition::MoveField(std::string_view columnName, TPivotArea area, int index) {
    TPivotField* moved = FindField(columnName);
    if (!moved)
        throw TPivotError("Field not found: " + std::string(columnName));
    const TPivotArea oldArea = moved->area;
    // Hiding the field first keeps it out of both AreaFields lists, so it is inserted exactly
    // once. Example: an area holds A0, B1, C2 and C moves to index 0 of the same area; the list is
    // A, B, C is inserted at 0, and the result is C0, A1, B2.
    moved->visible = false;
    auto renumber = [&](TPivotArea which, const TPivotField* insert, int at) {
        auto list = AreaFields(which);
        if (insert) {
            // The clamp allows index == size, which appends; a negative index goes to the front.
            at = std::clamp(at, 0, static_cast<int>(list.size()));
            list.insert(list.begin() + at, insert);
        }
        // AreaFields returns const pointers into this definition's own fields, hence the cast;
        // hidden fields of the area keep their old areaIndex.
        for (std::size_t i = 0; i < list.size(); ++i)
            const_cast<TPivotField*>(list[i])->areaIndex = static_cast<int>(i);
    };
    // Only a change of area needs the old area closed up; within one area the renumbering below
    // covers it.
    if (oldArea != area)
        renumber(oldArea, nullptr, 0);
    moved->area = area;
    renumber(area, moved, index);
    moved->visible = true;
}

void TPivotDefinition::HideField(std::string_view columnName) {
    TPivotField* field = FindField(columnName);
    if (!field)
        throw TPivotError("Field not found: " + std::string(columnName));
    // Only visibility changes; area and areaIndex are kept.
    field->visible = false;
}

bool TPivotDefinition::IsGroupExpanded(const TPivotField& field,
                                       const std::vector<TPivotValue>& path) const {
    const bool toggled = std::find(field.toggledGroups.begin(), field.toggledGroups.end(), path) !=
                         field.toggledGroups.end();
    // A listed path inverts the field's default, so a group is expanded when exactly one of
    // expandedByDefault and "listed" holds.
    return field.expandedByDefault != toggled;
}

void TPivotDefinition::SetGroupExpanded(std::string_view columnName,
                                        const std::vector<TPivotValue>& path, bool expanded) {
    TPivotField* field = FindField(columnName);
    if (!field)
        throw TPivotError("Field not found: " + std::string(columnName));
    auto& toggled = field->toggledGroups;
    const auto it = std::find(toggled.begin(), toggled.end(), path);
    // A path is listed only when the wanted state differs from the default, and at most once, so
    // the list holds only the exceptions.
    const bool wantToggled = expanded != field->expandedByDefault;
    if (wantToggled && it == toggled.end())
        toggled.push_back(path);
    else if (!wantToggled && it != toggled.end())
        toggled.erase(it);
}

void TPivotDefinition::ExpandAll() {
    for (auto& field : fields) {
        field.expandedByDefault = true;
        // Clearing the toggles makes every group follow the new default.
        field.toggledGroups.clear();
    }
}

void TPivotDefinition::CollapseAll() {
    for (auto& field : fields) {
        field.expandedByDefault = false;
        field.toggledGroups.clear();
    }
}

} // namespace orv::pivot

/*
 * Works on two companion memtables: the layout table, with one row per field, and the
 * custom-totals table, whose visible rows are those of the current layout row. Add, remove and
 * list act on the custom totals of that current field, posting a pending edit before they move the
 * cursor. The two Apply functions copy either the layout row or the field's totals rows into a
 * copy of the pivot definition. They hand that copy back to the document and mark the cube
 * modified. Pivot fields are matched to layout rows by caption through FindFieldByCaption.
 */
#include "cube/CubeFieldCustomization.h"

#include "cube/CubeLayoutFiles.h"
#include "cube/CubeSummaryText.h"
#include "cube/TCubeCompanionTables.h"
#include "cube/TCubeDocument.h"
#include "pivot/TPivotDefinition.h"

#include <algorithm>
#include <cstdint>

namespace orv::cube {

namespace {

using memtable::TnbmtMemTable;
using pivot::TPivotArea;
using pivot::TPivotDefinition;
using pivot::TPivotField;

// A table has a current row only when it is open and its record number is not negative.
bool HasCurrentRow(TnbmtMemTable& table) {
    return table.Active() && table.RecNo() >= 0;
}

// Walks the fields in definition order and keeps the display caption of each whose area is in
// `areas`; duplicate captions are kept as they are.
std::vector<std::string> CaptionsOf(const TPivotDefinition& definition,
                                    std::initializer_list<TPivotArea> areas) {
    std::vector<std::string> captions;
    for (const TPivotField& field : definition.fields)
        if (std::find(areas.begin(), areas.end(), field.area) != areas.end())
            captions.push_back(field.DisplayCaption());
    return captions;
}

// Keeps the custom-totals table's views from following each step of an edit; they see the
// outcome once, also when the edit fails.
class TControlsDisabled {
public:
    explicit TControlsDisabled(TnbmtMemTable& table) : m_table(table) { m_table.DisableControls(); }
    ~TControlsDisabled() { m_table.EnableControls(); }
    // Not copyable, so that each DisableControls is matched by exactly one EnableControls.
    TControlsDisabled(const TControlsDisabled&) = delete;
    TControlsDisabled& operator=(const TControlsDisabled&) = delete;

private:
    TnbmtMemTable& m_table;
};

} // namespace

std::vector<std::string> SortFieldCaptions(const TPivotDefinition& definition) {
    return CaptionsOf(definition, {TPivotArea::pvaColumn, TPivotArea::pvaRow});
}

std::vector<std::string> SummaryFieldCaptions(const TPivotDefinition& definition) {
    return CaptionsOf(definition, {TPivotArea::pvaData});
}

bool LocateFieldDefByCaption(TCubeCompanionTables& tables, std::string_view caption) {
    // Exact comparison; an edit of the row being left is posted first.
    return tables.mtbMemTableFieldDef().LocateRow("Caption",
                                                  memtable::TmtbVariant(std::string(caption)));
}

TCustomTotalAdd AddCustomTotal(TCubeCompanionTables& tables, const TPivotDefinition& definition,
                               pivot::TPivotSummaryKind kind) {
    TnbmtMemTable& layout = tables.mtbMemTableFieldDef();
    TnbmtMemTable& totals = tables.mtbMemTableFieldDefCustomize();
    // Without a current layout row there is no field to attach a total to.
    if (!HasCurrentRow(layout))
        return TCustomTotalAdd::ctaNoField;
    // A pending insert or edit is posted before the scan below moves the cursor.
    if (totals.State() != memtable::TmtbDataSetState::dsBrowse)
        totals.Post();

    // Kinds are compared and stored in their text form. Adding the same kind twice finds the
    // earlier row's SummaryType equal and returns ctaPresent, with the cursor left on that row.
    const std::string summaryType(cube::SummaryTypeToText(kind));
    TControlsDisabled detached(totals);
    for (totals.First(); !totals.Eof(); totals.Next())
        if (totals.FieldByName("SummaryType").AsString() == summaryType)
            return TCustomTotalAdd::ctaPresent;

    // The pivot field is found by the layout row's Caption, letter case ignored; its caption and
    // display format fill the new row.
    const TPivotField* field =
        FindFieldByCaption(definition, layout.FieldByName("Caption").AsString());
    if (!field)
        return TCustomTotalAdd::ctaNoField;

    totals.Insert();
    // On any exception the half-filled row is cancelled before rethrowing, so the table is back in
    // browse state.
    try {
        totals.FieldByName("FieldName").SetAsString(layout.FieldByName("FieldName").AsString());
        totals.FieldByName("SummaryType").SetAsString(summaryType);
        totals.FieldByName("DisplayName").SetAsString(field->DisplayCaption());
        // An empty format is stored as a null field rather than as an empty string.
        if (field->displayFormat.empty())
            totals.FieldByName("DisplayFormat").Clear();
        else
            totals.FieldByName("DisplayFormat").SetAsString(field->displayFormat);
        totals.Post();
    } catch (...) {
        totals.Cancel();
        throw;
    }
    return TCustomTotalAdd::ctaAdded;
}

bool RemoveCustomTotal(TCubeCompanionTables& tables) {
    TnbmtMemTable& totals = tables.mtbMemTableFieldDefCustomize();
    // Both a current field and a current total row are required; otherwise nothing is deleted and
    // the function returns false.
    if (!HasCurrentRow(tables.mtbMemTableFieldDef()) || !HasCurrentRow(totals))
        return false;
    totals.Delete();
    return true;
}

bool RemoveAllCustomTotals(TCubeCompanionTables& tables) {
    TnbmtMemTable& totals = tables.mtbMemTableFieldDefCustomize();
    if (!HasCurrentRow(tables.mtbMemTableFieldDef()))
        return false;
    bool removed = false;
    TControlsDisabled detached(totals);
    // A pending edit is discarded rather than posted, since every row is deleted anyway.
    totals.Cancel();
    // After each Delete the loop goes back to First instead of calling Next. It ends when no rows
    // remain, and removed stays false if there were none to begin with.
    for (totals.First(); !totals.Eof(); totals.First()) {
        totals.Delete();
        removed = true;
    }
    return removed;
}

std::vector<TCustomTotalRow> CurrentCustomTotals(TCubeCompanionTables& tables) {
    TnbmtMemTable& totals = tables.mtbMemTableFieldDefCustomize();
    std::vector<TCustomTotalRow> rows;
    if (!HasCurrentRow(tables.mtbMemTableFieldDef()))
        return rows;
    if (totals.State() != memtable::TmtbDataSetState::dsBrowse)
        totals.Post();
    // The caller's current row is kept: the dialog's bound edits work on it.
    const bool hadCurrent = HasCurrentRow(totals);
    // The ID is remembered so that the cursor can be put back on this row after the walk.
    const long long current = hadCurrent ? totals.FieldByName("ID").AsLargeInt() : 0;
    for (totals.First(); !totals.Eof(); totals.Next())
        rows.push_back({totals.FieldByName("ID").AsLargeInt(),
                        totals.FieldByName("SummaryType").AsString(),
                        totals.FieldByName("DisplayName").AsString(),
                        totals.FieldByName("DisplayFormat").AsString()});
    // Without a row to return to, the cursor stays where the loop left it, at the end.
    if (hadCurrent)
        totals.LocateRow("ID", memtable::TmtbVariant(std::int64_t{current}));
    return rows;
}

bool ApplyCustomSummary(TCubeDocument& document) {
    TnbmtMemTable& layout = document.mtbMemTableFieldDef();
    if (!HasCurrentRow(layout))
        return false;
    // Posting first makes the Caption, SummaryType and DisplayFormat read below the edited values.
    if (layout.State() != memtable::TmtbDataSetState::dsBrowse)
        layout.Post();
    // Works on a copy of the definition; when no field matches, the document is left untouched.
    TPivotDefinition definition = document.Definition();
    TPivotField* field = FindFieldByCaption(definition, layout.FieldByName("Caption").AsString());
    if (!field)
        return false;
    field->summaryKind = SummaryTypeFromText(layout);
    field->displayFormat = layout.FieldByName("DisplayFormat").AsString();
    document.SetDefinition(std::move(definition));
    document.SetCubeModified(true);
    return true;
}

void ApplyCustomTotals(TCubeDocument& document, const std::vector<std::string>& sortFieldCaptions) {
    TnbmtMemTable& layout = document.mtbMemTableFieldDef();
    TCubeCompanionTables& tables = document.CompanionTables();
    TPivotDefinition definition = document.Definition();
    bool modified = false;
    for (const std::string& caption : sortFieldCaptions) {
        TPivotField* field = FindFieldByCaption(definition, caption);
        if (!field)
            continue;
        // Moving the layout cursor to the field's row decides which totals CurrentCustomTotals
        // reads; a field without a layout row is skipped.
        if (!layout.LocateRow("FieldName", memtable::TmtbVariant(field->columnName)))
            continue;
        const std::vector<TCustomTotalRow> rows = CurrentCustomTotals(tables);
        if (rows.empty()) {
            // Its totals were all removed: the field shows its ordinary totals again.
            if (field->totalsDisplay == pivot::TPivotTotalsDisplay::ptdCustomOnly) {
                field->totalsDisplay = pivot::TPivotTotalsDisplay::ptdAutomatic;
                field->customTotals.clear();
                modified = true;
            }
            continue;
        }
        // The rows replace the field's totals wholesale, so a total removed in the dialog
        // disappears and the order follows the rows.
        field->totalsDisplay = pivot::TPivotTotalsDisplay::ptdCustomOnly;
        field->customTotals.clear();
        for (const TCustomTotalRow& row : rows)
            field->customTotals.push_back(
                {SummaryKindFromText(row.summaryType), row.displayFormat, row.displayName});
        modified = true;
    }
    // When nothing changed, the copy is dropped and CubeModified is left as it was.
    if (!modified)
        return;
    document.SetDefinition(std::move(definition));
    document.SetCubeModified(true);
}

} // namespace orv::cube

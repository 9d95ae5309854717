#pragma once

#include "pivot/PivotTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::pivot {
struct TPivotDefinition;
}

// Field customization on the cube's companion tables: the layout rows the field
// customization dialog edits, the custom-total rows it adds and removes, and the copying of
// both into the pivot definition. Headless: whatever holds a cube document can apply them.
// Pivot fields are found by caption with letter case ignored, the first in field order;
// layout rows by caption exactly.
namespace orv::cube {

class TCubeCompanionTables;
class TCubeDocument;

// The captions of the fields whose groups can be sorted and limited (column and row area)
// and of the data-area fields, in field order; visibility is not considered. These are the
// lists the bottom panel offers.
std::vector<std::string> SortFieldCaptions(const pivot::TPivotDefinition& definition);
std::vector<std::string> SummaryFieldCaptions(const pivot::TPivotDefinition& definition);

// Makes the layout row whose Caption equals `caption` exactly the current one, which shows
// that field's custom totals. False, and the current row stays, when there is none.
bool LocateFieldDefByCaption(TCubeCompanionTables& tables, std::string_view caption);

enum class TCustomTotalAdd {
    ctaAdded,   // a new row, now the current custom-total row
    ctaPresent, // the field has a total of that kind already; that row is now current
    ctaNoField, // no pivot field carries the current layout row's caption: nothing added
};

// Adds a custom total of `kind` to the field of the layout table's current row, captioned
// with the pivot field's caption and formatted with its display format. A field has at most
// one total per kind. The row is posted at once; the new total comes last in the field's list.
TCustomTotalAdd AddCustomTotal(TCubeCompanionTables& tables,
                               const pivot::TPivotDefinition& definition,
                               pivot::TPivotSummaryKind kind);

// Remove the current custom-total row of the current field, or all of that field's rows.
// False when there was none.
bool RemoveCustomTotal(TCubeCompanionTables& tables);
bool RemoveAllCustomTotals(TCubeCompanionTables& tables);

// The custom totals of the current field, in the order they were added: what the
// "Assigned Totals" list shows.
struct TCustomTotalRow {
    long long id = 0;
    std::string summaryType;
    std::string displayName;
    std::string displayFormat;
};
std::vector<TCustomTotalRow> CurrentCustomTotals(TCubeCompanionTables& tables);

// Gives the pivot field whose caption equals the current layout row's Caption (letter case
// ignored) the row's summary kind and display format. False when no field carries it.
// CubeModified becomes true when a field was changed.
bool ApplyCustomSummary(TCubeDocument& document);

// For every caption of `sortFieldCaptions`, in that order: a field with custom-total rows
// shows those totals only, in the order they were added, with their kinds, captions and
// formats; a field without rows that showed custom totals goes back to its automatic totals
// (its totals were removed); any other field keeps its totals as they are. CubeModified
// becomes true when a field got custom totals or lost them. The layout table's current row
// moves.
void ApplyCustomTotals(TCubeDocument& document, const std::vector<std::string>& sortFieldCaptions);

} // namespace orv::cube

#pragma once

#include "pivot/PivotTypes.h"

#include <string_view>

namespace orv::memtable {
class TnbmtMemTable;
}

// The texts under which summary kinds are stored in the layout and custom-totals tables
// (and shown in the field customization dialog).
namespace orv::cube {

// "Count", "Sum", "Min", "Max", "Average", "Std Deviance", "Std Deviance pop.", "Variance",
// "Variance Pop.".
std::string_view SummaryTypeToText(pivot::TPivotSummaryKind kind);
// The kind whose text equals the given one exactly; any other text, the empty one included,
// is count.
pivot::TPivotSummaryKind SummaryKindFromText(std::string_view text);
// Reads the SummaryType column of the table's current row (SummaryKindFromText).
pivot::TPivotSummaryKind SummaryTypeFromText(memtable::TnbmtMemTable& table);

} // namespace orv::cube

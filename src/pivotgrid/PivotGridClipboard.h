#pragma once

#include "pivot/TPivotResult.h"
#include "pivotgrid/PivotGridTypes.h"

#include <QString>

namespace orv::pivotgrid {

// The selected cells as tab-separated lines for the clipboard, with the headers that name
// them: one line per column header level above (a group's caption on every column it
// spans), then a line with the row fields' and data fields' captions, then one line per row
// with its row headers before the cells. Texts are as displayed; tabs and line breaks
// inside them become spaces. `range` columns are cell columns (column item * data fields +
// data field) and must lie inside the result.
QString MakeSelectionText(const pivot::TPivotResult& result, const TPivotCellRange& range);

} // namespace orv::pivotgrid

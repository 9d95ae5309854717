/*
 * Copies a rectangle of a pivot result as text: builds a flat grid of the result clipped to the
 * range, writes it tab-separated and returns it as a QString.
 */
#include "pivotgrid/PivotGridClipboard.h"

#include "pivot/PivotGridText.h"
#include "pivot/TPivotFlatGrid.h"

#include <sstream>

namespace orv::pivotgrid {

QString MakeSelectionText(const pivot::TPivotResult& result, const TPivotCellRange& range) {
    const pivot::TPivotFlatGrid grid(result, {range.top, range.bottom, range.left, range.right});
    std::ostringstream out;
    pivot::WritePivotTabbed(out, grid);
    return QString::fromStdString(out.str());
}

} // namespace orv::pivotgrid

#pragma once

#include "pivot/TPivotResult.h"
#include "pivotgrid/PivotGridTypes.h"
#include "pivotgrid/TPivotGridGeometry.h"

#include <QFont>
#include <optional>
#include <string_view>

namespace orv::pivotgrid {

// How wide a field's column must be for everything it shows to fit, measured on a laid-out
// result with the fonts and paddings the painter uses:
// - a row field: the captions of its header column (with the room of an expand button where
//   a group has one) and its own button;
// - a data field: its cells, its caption where the column headers show data fields, and,
//   when it is the only data field, the captions of the column items above its cells;
// - the innermost column field of a grid without data fields: the captions of the column
//   items, whose width it sets.
// Other fields set no width that anything is shown in. Axes of many items are sampled (their
// first and last items and their totals, where the widest numbers usually are) so that a
// fit costs a bounded number of cells, and only the longest texts are measured; a number
// wider than its column is drawn as "###" all the same.
class TPivotGridColumnFit {
public:
    TPivotGridColumnFit(const pivot::TPivotResult& result, const TPivotGridMetrics& metrics,
                        const QFont& font, const TPivotHeaderStyleHook& headerStyle);

    // The width, between the minimum and the fitting cap; none for a field whose width shows
    // nothing (hidden, in the filter area, an outer column field) or an unknown one.
    std::optional<int> FieldWidth(std::string_view columnName) const;

    // Cells looked at for one data field at most (the axes are sampled beyond it).
    static constexpr std::size_t kCellBudget = 4096;

private:
    template <class T> class TLongest;

    int RowFieldWidth(std::size_t level) const;
    int DataFieldWidth(std::size_t dataField) const;
    int ColumnCaptionWidth() const;
    int HeaderTextWidth(pivot::TPivotAxisKind axis, const pivot::TPivotHeaderCell& cell) const;
    int Clamp(int width) const;

    const pivot::TPivotResult& result_;
    const TPivotGridMetrics& metrics_;
    const QFont& font_;
    const TPivotHeaderStyleHook& headerStyle_;
};

} // namespace orv::pivotgrid

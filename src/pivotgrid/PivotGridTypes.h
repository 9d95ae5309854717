#pragma once

#include "pivot/PivotTypes.h"
#include "pivot/TPivotResult.h"

#include <QColor>
#include <QFont>
#include <cstddef>
#include <functional>
#include <optional>

// Small value types shared by the grid widget, its geometry, painter and helpers.
namespace orv::pivotgrid {

// The parts of the grid a point can fall on.
enum class TPivotGridRegion : std::uint8_t {
    pgrNone,
    pgrFilterArea,      // the filter field buttons at the top
    pgrDataFieldArea,   // data field buttons, above the row headers
    pgrColumnFieldArea, // column field buttons, above the column headers
    pgrRowFieldArea,    // row field buttons, just above the row headers
    pgrColumnHeader,    // the column header tree
    pgrRowHeader,       // the row header tree
    pgrCell,            // the data cells
};

// What lies under a point of the viewport (see TPivotGrid::HitTest).
struct TPivotGridHit {
    TPivotGridRegion region = TPivotGridRegion::pgrNone;

    // Field areas: the button under the point (an index into the definition's fields), or -1
    // on the empty part of the area.
    int field = -1;
    bool onFilterMark = false; // the drop-down mark that opens the value filter
    bool onResizeEdge = false; // the right edge that resizes the field (`resizeField`)
    int resizeField = -1;

    // Header trees: the header cell under the point.
    std::size_t item = 0;  // axis item the cell was found from
    std::size_t level = 0; // level of the header row (columns) or column (rows) hit
    std::optional<pivot::TPivotHeaderCell> header;
    bool onExpandButton = false;
    bool isDataFieldHeader = false; // the column headers' data-field level

    // Cells (and header cells, for the position along the other axis).
    std::size_t row = 0;    // row item
    std::size_t column = 0; // cell column: column item * data fields + data field
};

// How a header item is drawn; unset parts keep the grid's default.
struct TPivotGridCellStyle {
    std::optional<QFont> font;
    std::optional<QColor> textColor;
    std::optional<QColor> background;
};

// Asked for every header item the grid draws (column and row headers alike); the
// application uses it to set the look of total headers.
using TPivotHeaderStyleHook = std::function<void(
    pivot::TPivotAxisKind axis, const pivot::TPivotHeaderCell& cell, TPivotGridCellStyle& style)>;

// A rectangle of cells: rows are row items, columns are cell columns; both inclusive.
struct TPivotCellRange {
    std::size_t top = 0;
    std::size_t left = 0;
    std::size_t bottom = 0;
    std::size_t right = 0;
    bool operator==(const TPivotCellRange&) const = default;
};

} // namespace orv::pivotgrid

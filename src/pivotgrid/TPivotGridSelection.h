#pragma once

#include "pivotgrid/PivotGridTypes.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace orv::pivotgrid {

// The selected cells of the grid: an anchor and a current cell, both kept inside the grid's
// size. Moving without extending makes the current cell the new anchor.
class TPivotGridSelection {
public:
    using TCell = std::pair<std::size_t, std::size_t>; // row item, cell column

    // New grid size: positions are kept where they still fit, clamped otherwise; an empty
    // grid has no current cell.
    void Resize(std::size_t rows, std::size_t columns);
    std::size_t Rows() const { return rows_; }
    std::size_t Columns() const { return columns_; }

    std::optional<TCell> Current() const { return current_; }
    std::optional<TPivotCellRange> Range() const;

    void SetCurrent(TCell cell, bool extend);
    // Moves by whole cells, stopping at the edges. Without a current cell the first cell
    // becomes current.
    void MoveBy(std::ptrdiff_t rows, std::ptrdiff_t columns, bool extend);
    void MoveToRowStart(bool extend);
    void MoveToRowEnd(bool extend);
    void MoveToFirst(bool extend);
    void MoveToLast(bool extend);
    // Anchor at one corner, current at the other.
    void SelectRange(const TPivotCellRange& range);
    void SelectAll();
    void Clear();

private:
    TCell Clamp(TCell cell) const;

    std::size_t rows_ = 0;
    std::size_t columns_ = 0;
    std::optional<TCell> anchor_;
    std::optional<TCell> current_;
};

} // namespace orv::pivotgrid

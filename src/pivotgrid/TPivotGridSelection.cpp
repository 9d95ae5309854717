/*
 * Keeps the grid selection as an anchor cell and a current cell, and Range derives the covered
 * rectangle from them on each call. Every setter returns early on an empty grid and passes cells
 * through Clamp, so both cells stay inside rows_ by columns_. Resize must follow each change of
 * the grid's size, and every move ends in SetCurrent, which re-anchors unless it is extending.
 */
#include "pivotgrid/TPivotGridSelection.h"

#include <algorithm>

namespace orv::pivotgrid {

// Caps each coordinate at the last index; callers make sure both sizes are non-zero before
// calling.
TPivotGridSelection::TCell TPivotGridSelection::Clamp(TCell cell) const {
    return {std::min(cell.first, rows_ - 1), std::min(cell.second, columns_ - 1)};
}

void TPivotGridSelection::Resize(std::size_t rows, std::size_t columns) {
    rows_ = rows;
    columns_ = columns;
    // With no rows or no columns there is no cell to clamp to, so both positions are dropped.
    if (rows_ == 0 || columns_ == 0) {
        Clear();
        return;
    }
    if (anchor_)
        anchor_ = Clamp(*anchor_);
    if (current_)
        current_ = Clamp(*current_);
}

std::optional<TPivotCellRange> TPivotGridSelection::Range() const {
    if (!current_ || !anchor_)
        return std::nullopt;
    // Example: anchor (5, 2) and current (3, 4) give rows 3 to 5 and columns 2 to 4, whichever way
    // the selection was made.
    return TPivotCellRange{
        std::min(anchor_->first, current_->first), std::min(anchor_->second, current_->second),
        std::max(anchor_->first, current_->first), std::max(anchor_->second, current_->second)};
}

void TPivotGridSelection::SetCurrent(TCell cell, bool extend) {
    if (rows_ == 0 || columns_ == 0)
        return;
    current_ = Clamp(cell);
    // Extending keeps the old anchor; without one, the current cell becomes the anchor, so anchor
    // and current are always set together.
    if (!extend || !anchor_)
        anchor_ = current_;
}

void TPivotGridSelection::MoveBy(std::ptrdiff_t rows, std::ptrdiff_t columns, bool extend) {
    if (rows_ == 0 || columns_ == 0)
        return;
    if (!current_) {
        SetCurrent({0, 0}, false);
        return;
    }
    // Signed arithmetic stops a step past the top from wrapping: at row 1, moving by -3 gives -2,
    // which is clamped to 0.
    auto step = [](std::size_t at, std::ptrdiff_t by, std::size_t size) {
        const auto target = static_cast<std::ptrdiff_t>(at) + by;
        return static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(target, 0, static_cast<std::ptrdiff_t>(size) - 1));
    };
    SetCurrent({step(current_->first, rows, rows_), step(current_->second, columns, columns_)},
               extend);
}

void TPivotGridSelection::MoveToRowStart(bool extend) {
    // Without a current cell the move starts from row 0.
    SetCurrent({current_ ? current_->first : 0, 0}, extend);
}

void TPivotGridSelection::MoveToRowEnd(bool extend) {
    SetCurrent({current_ ? current_->first : 0, columns_ - 1}, extend);
}

void TPivotGridSelection::MoveToFirst(bool extend) {
    SetCurrent({0, 0}, extend);
}

void TPivotGridSelection::MoveToLast(bool extend) {
    SetCurrent({rows_ - 1, columns_ - 1}, extend);
}

void TPivotGridSelection::SelectRange(const TPivotCellRange& range) {
    if (rows_ == 0 || columns_ == 0)
        return;
    anchor_ = Clamp({range.top, range.left});
    current_ = Clamp({range.bottom, range.right});
}

void TPivotGridSelection::SelectAll() {
    SelectRange({0, 0, rows_ - 1, columns_ - 1});
}

void TPivotGridSelection::Clear() {
    anchor_.reset();
    current_.reset();
}

} // namespace orv::pivotgrid

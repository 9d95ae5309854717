/*
 * Stores pivot cells as fixed-width rows of doubles in one flat vector, where cell i starts at i *
 * width_. Configure lays out each data slot's parts, and it must run before any other call because
 * it sets the width and clears the values. Cells are combined by adding, except min and max parts,
 * which keep the smaller or larger value. When no slot has min or max, the class takes
 * plain-addition paths. Merging, copying and the two roll-ups fold child nodes into their parents
 * within one cell store or between stores of the same layout.
 */
#include "pivot/PivotCells.h"

#include "pivot/TPivotCube.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orv::pivot {

void TPivotCells::Configure(const std::vector<TPivotDataSlot>& slots) {
    offsets_.assign(slots.size(), {});
    // Offset 0 always holds the row count.
    int next = 1; // the row count
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const TPivotDataSlot& slot = slots[i];
        TSlotOffsets& o = offsets_[i];
        // A count part is added only for slots with nulls, and non-numeric slots get nothing more.
        // For example, one numeric slot with nulls, sum and min/max parts and no split gets count
        // 1, sum 2, min 3 and max 4, so width 5.
        if (slot.hasNulls)
            o.count = next++;
        if (!slot.numeric)
            continue;
        const bool split = slot.sumSplit > 0 || slot.squareSplit > 0;
        if (slot.parts & papSum) {
            o.sum = next++;
            if (split)
                o.sumError = next++;
        }
        if (slot.parts & papSumSq) {
            o.sumSq = next++;
            if (split)
                o.sumSqError = next++;
        }
        if (slot.parts & papMinMax) {
            o.min = next++;
            o.max = next++;
        }
    }
    width_ = static_cast<std::size_t>(next);
    empty_.assign(width_, 0.0);
    rule_.assign(width_, 0);
    additive_ = true;
    // Empty min parts start at +infinity and empty max parts at -infinity, so the first combined
    // value replaces them. The rule is 0 for add, 1 for min and 2 for max.
    for (const TSlotOffsets& o : offsets_)
        if (o.min >= 0) {
            const auto min = static_cast<std::size_t>(o.min), max = static_cast<std::size_t>(o.max);
            empty_[min] = std::numeric_limits<double>::infinity();
            empty_[max] = -std::numeric_limits<double>::infinity();
            rule_[min] = 1;
            rule_[max] = 2;
            additive_ = false;
        }
    values_.clear();
}

// resize zeroes new cells, which is already empty for additive layouts. Otherwise each new cell is
// overwritten with the empty pattern. Shrinking skips the loop.
void TPivotCells::Resize(std::size_t cells) {
    const std::size_t old = Size();
    values_.resize(cells * width_, 0.0);
    if (additive_)
        return;
    for (std::size_t cell = old; cell < cells; ++cell)
        std::copy(empty_.begin(), empty_.end(), values_.begin() + cell * width_);
}

// Releases the storage but keeps the layout.
void TPivotCells::Clear() {
    values_ = {};
}

// count is in doubles and must cover whole cells. __restrict requires that `into` and `from` do
// not overlap.
void TPivotCells::Combine(double* __restrict into, const double* __restrict from,
                          std::size_t count) const {
    if (additive_) {
        for (std::size_t i = 0; i < count; ++i)
            into[i] += from[i];
        return;
    }
    for (std::size_t i = 0; i < count; i += width_)
        for (std::size_t j = 0; j < width_; ++j) {
            double& t = into[i + j];
            const double s = from[i + j];
            t = rule_[j] == 0 ? t + s : rule_[j] == 1 ? std::min(t, s) : std::max(t, s);
        }
}

// The other store must have the same layout and at least as many values.
void TPivotCells::MergeAll(const TPivotCells& other) {
    Combine(values_.data(), other.values_.data(), values_.size());
}

void TPivotCells::Merge(std::size_t target, const TPivotCells& source, std::size_t from) {
    Combine(values_.data() + target * width_, source.Cell(from), width_);
}

// Raw copies: cell from[i] overwrites cell to[i], with both stores assumed to have the same width.
void TPivotCells::CopyCells(const TPivotCells& source, const std::vector<std::uint32_t>& from,
                            const std::vector<std::uint32_t>& to) {
    const std::size_t bytes = width_ * sizeof(double);
    for (std::size_t i = 0; i < from.size(); ++i)
        std::memcpy(values_.data() + std::size_t{to[i]} * width_, source.Cell(from[i]), bytes);
}

// The values form rows of columnNodes cells each. Walking c downward folds a node into its parent
// before the parent itself is folded, as long as each parent index is smaller than its child's.
// Node 0 receives the totals and is never folded.
void TPivotCells::RollUpColumns(std::size_t firstRow, std::size_t endRow, std::size_t columnNodes,
                                const std::uint32_t* parent) {
    double* values = values_.data();
    const std::size_t rowWidth = columnNodes * width_;
    if (additive_) {
        // Rows a block at a time, each column across the block: the additions into one total
        // then belong to different rows and do not wait for each other.
        constexpr std::size_t BlockRows = 256;
        for (std::size_t block = firstRow; block < endRow; block += BlockRows) {
            const std::size_t blockEnd = std::min(endRow, block + BlockRows);
            for (std::size_t c = columnNodes; c-- > 1;) {
                const std::size_t into = parent[c] * width_, from = c * width_;
                for (std::size_t r = block; r < blockEnd; ++r) {
                    double* row = values + r * rowWidth;
                    for (std::size_t j = 0; j < width_; ++j)
                        row[into + j] += row[from + j];
                }
            }
        }
        return;
    }
    for (std::size_t r = firstRow; r < endRow; ++r) {
        double* row = values + r * rowWidth;
        for (std::size_t c = columnNodes; c-- > 1;)
            Combine(row + parent[c] * width_, row + c * width_, width_);
    }
}

// Does the same for whole rows: row r's cells fold into row parent[r], from the last row down to
// row 1.
void TPivotCells::RollUpRows(std::size_t rowNodes, std::size_t columnNodes,
                             const std::uint32_t* parent) {
    const std::size_t rowWidth = columnNodes * width_;
    for (std::size_t r = rowNodes; r-- > 1;)
        Combine(values_.data() + parent[r] * rowWidth, values_.data() + r * rowWidth, rowWidth);
}

} // namespace orv::pivot

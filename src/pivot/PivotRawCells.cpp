/*
 * Lays out and fills the row pass's raw accumulators. Configure fixes the offset of each slot's
 * parts and the content of an empty cell, Resize grows the value array with empty cells, and
 * MergeAll combines two arrays of the same layout part by part.
 */
#include "pivot/PivotRawCells.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orv::pivot {

void TPivotRawCells::Configure(const std::vector<TPivotDataSlot>& slots) {
    offsets_.assign(slots.size(), {});
    // Example: one slot with nulls keeping sum and min/max gets count 1, sum 2, min 3, max 4, so
    // width 5; a non-numeric slot gets only its count, and only when it has nulls.
    int next = 1; // the row count
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const TPivotDataSlot& slot = slots[i];
        TSlotOffsets& o = offsets_[i];
        if (slot.hasNulls)
            o.count = next++;
        if (!slot.numeric)
            continue;
        if (slot.parts & papSum)
            o.sum = next++;
        if (slot.parts & papSumSq)
            o.sumSq = next++;
        if (slot.parts & papMinMax) {
            o.min = next++;
            o.max = next++;
        }
    }
    width_ = static_cast<std::size_t>(next);
    empty_.assign(width_, 0.0);
    emptyIsZero_ = true;
    // Min starts at +inf and max at -inf so the first value replaces both; any such slot means
    // growing must copy the empty cell instead of relying on zero fill.
    for (const TSlotOffsets& o : offsets_)
        if (o.min >= 0) {
            empty_[static_cast<std::size_t>(o.min)] = std::numeric_limits<double>::infinity();
            empty_[static_cast<std::size_t>(o.max)] = -std::numeric_limits<double>::infinity();
            emptyIsZero_ = false;
        }
    // Old values no longer fit the new layout, so Resize has to follow.
    values_.clear();
}

void TPivotRawCells::Resize(std::size_t cells) {
    const std::size_t old = Size();
    values_.resize(cells * width_, 0.0);
    if (emptyIsZero_)
        return;
    for (std::size_t cell = old; cell < cells; ++cell)
        std::copy(empty_.begin(), empty_.end(), values_.begin() + cell * width_);
}

void TPivotRawCells::MergeAll(const TPivotRawCells& other) {
    double* target = values_.data();
    const double* source = other.values_.data();
    const std::size_t n = values_.size();
    if (emptyIsZero_) { // counts and sums only
        for (std::size_t i = 0; i < n; ++i)
            target[i] += source[i];
        return;
    }
    // Per position within a cell: 0 adds, 1 keeps the smaller, 2 the larger.
    std::vector<std::uint8_t> rule(width_, 0);
    for (const TSlotOffsets& o : offsets_)
        if (o.min >= 0) {
            rule[static_cast<std::size_t>(o.min)] = 1;
            rule[static_cast<std::size_t>(o.max)] = 2;
        }
    for (std::size_t i = 0; i < n; i += width_)
        for (std::size_t j = 0; j < width_; ++j) {
            double& t = target[i + j];
            const double s = source[i + j];
            t = rule[j] == 0 ? t + s : rule[j] == 1 ? std::min(t, s) : std::max(t, s);
        }
}

} // namespace orv::pivot

#pragma once

#include "pivot/TPivotCube.h"

#include <cstddef>
#include <vector>

namespace orv::pivot {

// Accumulators of the row pass. The numbers of one cell lie side by side (row count first,
// then each data field's kept parts), so that the updates a row makes land in one or two
// cache lines however many parts are kept: with many groups the pass is bound by cache
// misses, one per row instead of one per part. Counts are kept as doubles (exact to 2^53).
class TPivotRawCells {
public:
    struct TSlotOffsets {
        int count = -1; // only for columns with nulls; the row count serves otherwise
        int sum = -1;
        int sumSq = -1;
        int min = -1;
        int max = -1;
    };

    void Configure(const std::vector<TPivotDataSlot>& slots);
    // Cells added by growing are empty.
    void Resize(std::size_t cells);
    std::size_t Size() const { return width_ ? values_.size() / width_ : 0; }
    std::size_t Width() const { return width_; }
    const std::vector<TSlotOffsets>& Offsets() const { return offsets_; }

    double* Data() { return values_.data(); }
    const double* Cell(std::size_t cell) const { return values_.data() + cell * width_; }
    double Rows(std::size_t cell) const { return values_[cell * width_]; }

    // Adds every cell of `other` (same layout and size) into this.
    void MergeAll(const TPivotRawCells& other);

private:
    std::size_t width_ = 1;
    bool emptyIsZero_ = true;
    std::vector<TSlotOffsets> offsets_;
    std::vector<double> empty_; // one empty cell
    std::vector<double> values_;
};

} // namespace orv::pivot

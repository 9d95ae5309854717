#pragma once

#include "pivot/PivotSummary.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace orv::pivot {

struct TPivotDataSlot;

// Allocates on cache-line boundaries, so that a cell of four numbers (32 bytes) never
// straddles two lines: with many groups the row pass waits on one miss per row, not two.
template <class T> struct TCacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t Alignment{64};

    TCacheLineAllocator() = default;
    template <class U> TCacheLineAllocator(const TCacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Alignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, Alignment); }
    template <class U> bool operator==(const TCacheLineAllocator<U>&) const { return true; }
};

// Accumulators of a set of cells, for the row pass and for the aggregated state alike. The
// numbers of one cell lie side by side (row count first, then each data field's kept
// parts), so that the updates a row makes land in one or two cache lines however many
// parts are kept: with many groups the pass is bound by cache misses, one per row instead
// of one per part; and a cell read by the layout is one line. Counts are kept as doubles
// (exact to 2^53). Sums of a slot that splits its numbers (TPivotDataSlot::sumSplit) keep the
// rests in an error term beside them; every part merges by plain addition, min or max.
class TPivotCells {
public:
    struct TSlotOffsets {
        int count = -1; // only for columns with nulls; the row count serves otherwise
        int sum = -1;
        int sumError = -1; // the rests of split numbers
        int sumSq = -1;
        int sumSqError = -1;
        int min = -1;
        int max = -1;
    };

    void Configure(const std::vector<TPivotDataSlot>& slots);
    // Cells added by growing are empty.
    void Resize(std::size_t cells);
    // Gives the memory back.
    void Clear();
    std::size_t Size() const { return width_ ? values_.size() / width_ : 0; }
    std::size_t Width() const { return width_; }
    const std::vector<TSlotOffsets>& Offsets() const { return offsets_; }

    double* Data() { return values_.data(); }
    const double* Cell(std::size_t cell) const { return values_.data() + cell * width_; }
    double Rows(std::size_t cell) const { return values_[cell * width_]; }
    // The numbers of a cell no row fell into (Width() of them).
    const double* EmptyCell() const { return empty_.data(); }
    // Read for every group a sort or a layout looks at: kept inline.
    TPivotAccumulator Accumulator(std::size_t cell, std::size_t slot) const {
        const double* c = Cell(cell);
        const TSlotOffsets& o = offsets_[slot];
        TPivotAccumulator acc;
        acc.count = c[o.count >= 0 ? o.count : 0];
        if (o.sum >= 0)
            acc.sum = c[o.sum];
        if (o.sumError >= 0)
            acc.sumError = c[o.sumError];
        if (o.sumSq >= 0)
            acc.sumSq = c[o.sumSq];
        if (o.sumSqError >= 0)
            acc.sumSqError = c[o.sumSqError];
        if (o.min >= 0) {
            acc.min = c[o.min];
            acc.max = c[o.max];
        }
        return acc;
    }

    // Adds every cell of `other` (same layout and size) into this.
    void MergeAll(const TPivotCells& other);
    // Cell `target` takes in cell `from` of `source` (same layout).
    void Merge(std::size_t target, const TPivotCells& source, std::size_t from);
    // this[to[i]] = source[from[i]] for every i.
    void CopyCells(const TPivotCells& source, const std::vector<std::uint32_t>& from,
                   const std::vector<std::uint32_t>& to);

    // Cells seen as a matrix of rows of `columnNodes` cells, trees numbered parents first.
    // Column totals: in rows [firstRow, endRow), for c = columnNodes-1 .. 1, cell (r,
    // parent[c]) takes in cell (r, c).
    void RollUpColumns(std::size_t firstRow, std::size_t endRow, std::size_t columnNodes,
                       const std::uint32_t* parent);
    // Row totals: for r = rowNodes-1 .. 1, row parent[r] takes in row r.
    void RollUpRows(std::size_t rowNodes, std::size_t columnNodes, const std::uint32_t* parent);

    std::size_t MemoryBytes() const { return values_.capacity() * sizeof(double); }

private:
    // Merges `count` consecutive doubles (whole cells) of `from` into `into`.
    void Combine(double* into, const double* from, std::size_t count) const;

    std::size_t width_ = 1;
    bool additive_ = true; // no min or max: every number adds, and an empty cell is zeros
    std::vector<TSlotOffsets> offsets_;
    std::vector<double> empty_;      // one empty cell
    std::vector<std::uint8_t> rule_; // per position in a cell: 0 adds, 1 min, 2 max
    std::vector<double, TCacheLineAllocator<double>> values_;
};

} // namespace orv::pivot

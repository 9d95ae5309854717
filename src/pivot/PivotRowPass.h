#pragma once

#include "pivot/PivotCells.h"
#include "pivot/PivotHashMap.h"
#include "pivot/TPivotCube.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace orv::pivot {

class TPivotProgress;

// Rows between two looks at the progress object.
inline constexpr std::size_t PivotPassChunkRows = 1 << 17;

// One pass over a range of rows into raw cells, block by block: the group ids of every axis
// column are read into a cell number (mixed radix, first field most significant), filtered
// rows go to a sink cell, then each data field is added into the cells.
class TPivotRowPass {
public:
    TPivotRowPass(const TPivotSource& source, const std::vector<const TPivotDomain*>& domains,
                  const TPivotAggregationRequest& request, const std::vector<TPivotDataSlot>& slots,
                  std::uint64_t columnRadix, std::uint64_t sinkKey);

    // `begin` is a multiple of 64, so that blocks start on a word of the null bitmaps.
    // Dense (`index` null): the cell of a row is its key, which fits 32 bits; the sink is
    // cell `sinkKey`. Sparse: keys are numbered in the order they appear, cell 0 being the
    // sink. Stops early when `stop` is set or the progress object is cancelled.
    void Run(std::size_t begin, std::size_t end, TPivotCells& cells, TPivotHashMap* index,
             TPivotProgress* progress, bool reports, const std::atomic<bool>& stop);

private:
    // Small enough that the cells a block touches stay in the first-level cache between the
    // count loop and the data fields' loops.
    static constexpr std::size_t BlockRows = 256;
    // Cells of more bytes than this are fetched ahead for each block.
    static constexpr std::size_t PrefetchCellBytes = std::size_t{1} << 21;

    void DenseCells(std::size_t begin, std::size_t count, std::uint32_t* cell);
    void SparseCells(std::size_t begin, std::size_t count, TPivotCells& cells,
                     TPivotHashMap& index);
    void AxisKeys(const std::vector<int>& axisColumns, std::size_t begin, std::size_t count,
                  std::uint64_t* keys);
    // Rows that a value filter rejects: mask[i] = 1.
    bool FilterMask(std::size_t begin, std::size_t count);
    void Accumulate(std::size_t begin, std::size_t count, TPivotCells& cells,
                    const std::uint32_t* cell);

    const TPivotSource& source_;
    const std::vector<const TPivotDomain*>& domains_;
    const TPivotAggregationRequest& request_;
    const std::vector<TPivotDataSlot>& slots_;
    std::uint64_t columnRadix_;
    std::uint64_t sinkKey_;
    std::uint32_t ids_[BlockRows];
    std::uint8_t rejected_[BlockRows];
    std::uint64_t rowKeys_[BlockRows];
    std::uint64_t columnKeys_[BlockRows];
    std::uint32_t cell_[BlockRows];
};

} // namespace orv::pivot

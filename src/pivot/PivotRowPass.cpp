/*
 * Turns blocks of source rows into cell numbers and adds each row's data fields into those cells.
 * Run walks a row range in progress chunks and in blocks of BlockRows. For each block, DenseCells
 * builds a mixed-radix cell number from the axis columns' group ids, or SparseCells builds 64-bit
 * keys and numbers them through the hash map, growing the cells as keys appear. FilterMask, used
 * by both, marks rows for the sink. Accumulate then adds row counts and data fields through a
 * ladder of templates, so each inner loop is compiled for one storage type and one fixed set of
 * parts; the per-block scratch arrays are members, so one object runs one range at a time.
 */
#include "pivot/PivotRowPass.h"

#include "pivot/TPivotProgress.h"

#include <algorithm>

namespace orv::pivot {

namespace {

using TOffsets = TPivotCells::TSlotOffsets;

// Adds a number to the sum at cell[sum]: Split, as its high part and, at cell[rest], its rest
// (see SumSplit), which costs two additions instead of one but no dependence between them.
template <bool Split>
inline void AddNumber(double* cell, int sum, int rest, double value, double split) {
    // Adding and subtracting split rounds the value to the spacing of doubles at split's
    // magnitude; the difference is the exact rest. Example with split 1.5·2^52 (spacing 1): value
    // 2.75 gives high 3 and rest -0.25.
    if constexpr (Split) {
        const double high = (split + value) - split;
        cell[sum] += high;
        cell[rest] += value - high;
    } else {
        cell[sum] += value;
    }
}

// Adds one data field of a block of rows into the cells, and the row counts with the first
// field (a row's numbers share a cache line with its row count). Stored numbers are added as
// they are, the mantissas of fixed-point columns too.
template <class T, bool Rows, bool Nulls, bool Split, bool Sum, bool Sq, bool MinMax>
void AddBlock(const T* values, const TPivotColumn& column, std::size_t begin, std::size_t count,
              const std::uint32_t* cell, double* raw, std::size_t width, const TOffsets& o,
              const TPivotDataSlot& slot) {
    const double shift = slot.shift, sumSplit = slot.sumSplit, squareSplit = slot.squareSplit;
    // values already starts at row begin (see AddColumn), while IsNull takes the absolute row
    // index begin + i.
    for (std::size_t i = 0; i < count; ++i) {
        // The row count goes in before the null check, so a row whose field is null still counts
        // as a row.
        if constexpr (Rows)
            raw[static_cast<std::size_t>(cell[i]) * width] += 1;
        if constexpr (Nulls) {
            if (column.IsNull(begin + i))
                continue;
        }
        double* c = raw + static_cast<std::size_t>(cell[i]) * width;
        // With nulls, the field's own count counts only rows where it is present.
        if constexpr (Nulls)
            c[o.count] += 1;
        const double v = static_cast<double>(values[i]);
        if constexpr (Sum)
            AddNumber<Split>(c, o.sum, o.sumError, v, sumSplit);
        if constexpr (Sq) {
            // Squares are taken of the value less slot.shift, so sumSq holds squared distances
            // from that shift, not from zero.
            const double d = v - shift;
            AddNumber<Split>(c, o.sumSq, o.sumSqError, d * d, squareSplit);
        }
        if constexpr (MinMax) {
            c[o.min] = v < c[o.min] ? v : c[o.min];
            c[o.max] = v > c[o.max] ? v : c[o.max];
        }
    }
}

template <class T, bool Rows, bool Nulls, bool Split>
void AddParts(const T* values, const TPivotColumn& column, std::size_t begin, std::size_t count,
              const std::uint32_t* cell, double* raw, std::size_t width, const TOffsets& o,
              const TPivotDataSlot& slot) {
    // The kept parts are read off the offsets, not slot.parts, and pick one instantiation: e.g.
    // sum and min/max kept gives AddBlock with Sum and MinMax on and Sq off.
    const unsigned parts =
        (o.sum >= 0 ? papSum : 0u) | (o.sumSq >= 0 ? papSumSq : 0u) | (o.min >= 0 ? papMinMax : 0u);
#define ORV_ADD(S, Q, M)                                                                           \
    AddBlock<T, Rows, Nulls, Split, S, Q, M>(values, column, begin, count, cell, raw, width, o,    \
                                             slot)
    switch (parts) {
    case 0:
        // With no parts, no null count and no row count there is nothing to add.
        if constexpr (Nulls || Rows)
            ORV_ADD(false, false, false);
        break;
    case papSum:
        ORV_ADD(true, false, false);
        break;
    case papSum | papSumSq:
        ORV_ADD(true, true, false);
        break;
    case papMinMax:
        ORV_ADD(false, false, true);
        break;
    case papSum | papMinMax:
        ORV_ADD(true, false, true);
        break;
    default:
        ORV_ADD(true, true, true);
        break;
    }
#undef ORV_ADD
}

template <class T, bool Rows, bool Nulls>
void AddSplitOrNot(const T* values, const TPivotColumn& column, std::size_t begin,
                   std::size_t count, const std::uint32_t* cell, double* raw, std::size_t width,
                   const TOffsets& o, const TPivotDataSlot& slot) {
    // The split variant is chosen when either error term is kept.
    if (o.sumError >= 0 || o.sumSqError >= 0)
        AddParts<T, Rows, Nulls, true>(values, column, begin, count, cell, raw, width, o, slot);
    else
        AddParts<T, Rows, Nulls, false>(values, column, begin, count, cell, raw, width, o, slot);
}

template <class T>
void AddColumn(bool rows, const T* values, const TPivotColumn& column, std::size_t begin,
               std::size_t count, const std::uint32_t* cell, double* raw, std::size_t width,
               const TOffsets& o, const TPivotDataSlot& slot) {
    values += begin;
    // Row counting and null counting each become a template argument, as does splitting, so the
    // per-row loop carries no branches on them.
    if (rows) {
        if (o.count >= 0)
            AddSplitOrNot<T, true, true>(values, column, begin, count, cell, raw, width, o, slot);
        else
            AddSplitOrNot<T, true, false>(values, column, begin, count, cell, raw, width, o, slot);
    } else if (o.count >= 0) {
        AddSplitOrNot<T, false, true>(values, column, begin, count, cell, raw, width, o, slot);
    } else {
        AddSplitOrNot<T, false, false>(values, column, begin, count, cell, raw, width, o, slot);
    }
}

} // namespace

TPivotRowPass::TPivotRowPass(const TPivotSource& source,
                             const std::vector<const TPivotDomain*>& domains,
                             const TPivotAggregationRequest& request,
                             const std::vector<TPivotDataSlot>& slots, std::uint64_t columnRadix,
                             std::uint64_t sinkKey)
    : source_(source), domains_(domains), request_(request), slots_(slots),
      columnRadix_(columnRadix), sinkKey_(sinkKey) {}

void TPivotRowPass::Run(std::size_t begin, std::size_t end, TPivotCells& cells,
                        TPivotHashMap* index, TPivotProgress* progress, bool reports,
                        const std::atomic<bool>& stop) {
    for (std::size_t chunk = begin; chunk < end; chunk += PivotPassChunkRows) {
        // Cancellation and progress are checked once per chunk, not per block; the report runs
        // from 0 to 0.9 over the range.
        if (stop.load(std::memory_order_relaxed) || (progress && progress->IsCancelled()))
            return;
        if (progress && reports)
            progress->Report(0.9 * static_cast<double>(chunk - begin) /
                             static_cast<double>(end - begin));
        const std::size_t chunkEnd = std::min(end, chunk + PivotPassChunkRows);
        for (std::size_t block = chunk; block < chunkEnd; block += BlockRows) {
            // The last block of a chunk may be short; count never exceeds BlockRows, the size of
            // every scratch array.
            const std::size_t count = std::min(chunkEnd, block + BlockRows) - block;
            if (index)
                SparseCells(block, count, cells, *index);
            else
                DenseCells(block, count, cell_);
            Accumulate(block, count, cells, cell_);
        }
    }
}

bool TPivotRowPass::FilterMask(std::size_t begin, std::size_t count) {
    // Without filters rejected_ is left as it was and must not be read.
    if (request_.filters.empty())
        return false;
    std::fill(rejected_, rejected_ + count, std::uint8_t{0});
    for (const auto& filter : request_.filters) {
        domains_[filter.column]->MapRows(source_.columns[filter.column], begin, count, ids_);
        const std::uint8_t* allowed = filter.allowed.data();
        // allowed holds 1 for an allowed group id and 0 otherwise; XOR with 1 turns that into a
        // reject flag, and OR over the filters rejects a row if any filter does. Example: allowed
        // {1,0,1}, ids {0,1,2} gives rejected {0,1,0}.
        for (std::size_t i = 0; i < count; ++i)
            rejected_[i] |= allowed[ids_[i]] ^ 1u;
    }
    return true;
}

void TPivotRowPass::DenseCells(std::size_t begin, std::size_t count, std::uint32_t* cell) {
    bool first = true;
    for (const auto* axis : {&request_.rowColumns, &request_.columnColumns})
        for (const int column : *axis) {
            const TPivotDomain& domain = *domains_[column];
            // The first axis column writes its ids straight into cell; each later one multiplies
            // by its cardinality and adds its id. Example: cardinalities 3 then 4, ids 2 and 1
            // give cell 2·4+1 = 9.
            if (first) {
                domain.MapRows(source_.columns[column], begin, count, cell);
                first = false;
                continue;
            }
            domain.MapRows(source_.columns[column], begin, count, ids_);
            const std::uint32_t radix = domain.Cardinality();
            for (std::size_t i = 0; i < count; ++i)
                cell[i] = cell[i] * radix + ids_[i];
        }
    // With no axis columns every row lands in cell 0.
    if (first)
        std::fill(cell, cell + count, 0u);
    if (FilterMask(begin, count)) {
        // Rejected rows are redirected after their number is built, so the sink takes their counts
        // and values instead of a real group.
        const auto sink = static_cast<std::uint32_t>(sinkKey_);
        for (std::size_t i = 0; i < count; ++i)
            cell[i] = rejected_[i] ? sink : cell[i];
    }
}

void TPivotRowPass::AxisKeys(const std::vector<int>& axisColumns, std::size_t begin,
                             std::size_t count, std::uint64_t* keys) {
    // Same mixed radix as DenseCells but in 64 bits; an axis with no columns gives key 0 for every
    // row.
    std::fill(keys, keys + count, 0);
    for (const int column : axisColumns) {
        const TPivotDomain& domain = *domains_[column];
        domain.MapRows(source_.columns[column], begin, count, ids_);
        const std::uint64_t radix = domain.Cardinality();
        for (std::size_t i = 0; i < count; ++i)
            keys[i] = keys[i] * radix + ids_[i];
    }
}

void TPivotRowPass::SparseCells(std::size_t begin, std::size_t count, TPivotCells& cells,
                                TPivotHashMap& index) {
    AxisKeys(request_.rowColumns, begin, count, rowKeys_);
    AxisKeys(request_.columnColumns, begin, count, columnKeys_);
    // The row key is the more significant part, scaled by columnRadix_, so each pair of row group
    // and column group has one combined key.
    for (std::size_t i = 0; i < count; ++i)
        rowKeys_[i] = rowKeys_[i] * columnRadix_ + columnKeys_[i];
    const bool filtered = FilterMask(begin, count);
    for (std::size_t i = 0; i < count; ++i) {
        // Rejected rows skip the map, so no key is created for them.
        if (filtered && rejected_[i]) {
            cell_[i] = 0;
            continue;
        }
        // A key seen for the first time gets the next free cell number, Size(), and the cells grow
        // by one empty cell, so numbers follow first appearance with no gaps.
        const auto next = static_cast<std::uint32_t>(cells.Size());
        cell_[i] = index.FindOrInsert(rowKeys_[i], next);
        if (cell_[i] == next)
            cells.Resize(next + 1);
    }
}

void TPivotRowPass::Accumulate(std::size_t begin, std::size_t count, TPivotCells& cells,
                               const std::uint32_t* cell) {
    // Read after SparseCells, whose Resize calls may move the data.
    double* raw = cells.Data();
    const std::size_t width = cells.Width();
    // Cells beyond the processor's caches cost a miss per row, which the additions would
    // meet one after another: the block's cells are asked for first, all at once.
    if (cells.MemoryBytes() > PrefetchCellBytes)
        for (std::size_t i = 0; i < count; ++i)
            __builtin_prefetch(raw + static_cast<std::size_t>(cell[i]) * width, 1);
    // The row counts go with the first data field when it is a number, in its own loop
    // otherwise.
    const bool countWithFirst = !slots_.empty() && slots_.front().numeric;
    // A non-numeric first field, or no fields at all, takes this separate loop.
    if (!countWithFirst)
        for (std::size_t i = 0; i < count; ++i)
            raw[static_cast<std::size_t>(cell[i]) * width] += 1;
    const auto& offsets = cells.Offsets();
    for (std::size_t s = 0; s < slots_.size(); ++s) {
        const TPivotDataSlot& slot = slots_[s];
        const TPivotColumn& column = source_.columns[slot.column];
        const TOffsets& o = offsets[s];
        if (!slot.numeric) {
            // Non-numeric fields keep only their non-null count, and only when the column has
            // nulls.
            if (o.count >= 0)
                for (std::size_t i = 0; i < count; ++i)
                    if (!column.IsNull(begin + i))
                        raw[static_cast<std::size_t>(cell[i]) * width + o.count] += 1;
            continue;
        }
        const bool rows = s == 0 && countWithFirst;
        switch (column.storage) {
        case TPivotStorage::pstInt32:
            AddColumn(rows, column.int32Values.data(), column, begin, count, cell, raw, width, o,
                      slot);
            break;
        case TPivotStorage::pstInt64:
            AddColumn(rows, column.int64Values.data(), column, begin, count, cell, raw, width, o,
                      slot);
            break;
        case TPivotStorage::pstDouble:
            AddColumn(rows, column.doubleValues.data(), column, begin, count, cell, raw, width, o,
                      slot);
            break;
        case TPivotStorage::pstUInt8:
            AddColumn(rows, column.uint8Values.data(), column, begin, count, cell, raw, width, o,
                      slot);
            break;
        case TPivotStorage::pstCodes:
            break;
        }
    }
}

} // namespace orv::pivot

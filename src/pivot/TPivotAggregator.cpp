#include "pivot/TPivotCube.h"
#include "pivot/TPivotError.h"
#include "pivot/TPivotProgress.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace orv::pivot {

namespace {

constexpr std::size_t BlockRows = 2048;
// Rows between two looks at the progress object.
constexpr std::size_t ChunkRows = BlockRows * 64;
// Below this many rows a second thread costs more than it saves.
constexpr std::size_t ParallelRows = 1 << 17;

// Raw cells are addressed by the mixed-radix number of the group ids (first field most
// significant); up to this many (or as many as there are rows) they live in a plain array.
std::size_t DefaultDenseLimit(std::size_t rowCount) {
    return std::max<std::size_t>(std::size_t{1} << 22, 4 * rowCount);
}

bool MultiplyChecked(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

template <class T, bool Nulls, bool Sum, bool Sq, bool MinMax>
void AccumulateBlock(const T* values, const TPivotColumn& column, std::size_t begin,
                     std::size_t count, const std::uint32_t* cell, TPivotCellColumns::TField& field,
                     double shift, double factor) {
    std::uint32_t* counts = field.count.data();
    double* sums = field.sum.data();
    double* squares = field.sumSq.data();
    double* mins = field.min.data();
    double* maxs = field.max.data();
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (Nulls) {
            if (column.IsNull(begin + i))
                continue;
            ++counts[cell[i]];
        }
        const double v = static_cast<double>(values[begin + i]) * factor;
        const std::uint32_t c = cell[i];
        if constexpr (Sum)
            sums[c] += v;
        if constexpr (Sq) {
            const double d = v - shift;
            squares[c] += d * d;
        }
        if constexpr (MinMax) {
            mins[c] = v < mins[c] ? v : mins[c];
            maxs[c] = v > maxs[c] ? v : maxs[c];
        }
    }
}

template <class T, bool Nulls>
void AccumulateParts(const T* values, const TPivotColumn& column, std::size_t begin,
                     std::size_t count, const std::uint32_t* cell, TPivotCellColumns::TField& field,
                     double shift, double factor) {
    const unsigned parts = (field.hasSum ? papSum : 0u) | (field.hasSumSq ? papSumSq : 0u) |
                           (field.hasMinMax ? papMinMax : 0u);
    switch (parts) {
    case 0:
        if constexpr (Nulls)
            AccumulateBlock<T, true, false, false, false>(values, column, begin, count, cell, field,
                                                          shift, factor);
        break;
    case papSum:
        AccumulateBlock<T, Nulls, true, false, false>(values, column, begin, count, cell, field,
                                                      shift, factor);
        break;
    case papSum | papSumSq:
        AccumulateBlock<T, Nulls, true, true, false>(values, column, begin, count, cell, field,
                                                     shift, factor);
        break;
    case papMinMax:
        AccumulateBlock<T, Nulls, false, false, true>(values, column, begin, count, cell, field,
                                                      shift, factor);
        break;
    case papSum | papMinMax:
        AccumulateBlock<T, Nulls, true, false, true>(values, column, begin, count, cell, field,
                                                     shift, factor);
        break;
    default:
        AccumulateBlock<T, Nulls, true, true, true>(values, column, begin, count, cell, field,
                                                    shift, factor);
        break;
    }
}

template <class T>
void AccumulateColumn(const T* values, const TPivotColumn& column, std::size_t begin,
                      std::size_t count, const std::uint32_t* cell,
                      TPivotCellColumns::TField& field, double shift, double factor) {
    if (field.hasCount)
        AccumulateParts<T, true>(values, column, begin, count, cell, field, shift, factor);
    else
        AccumulateParts<T, false>(values, column, begin, count, cell, field, shift, factor);
}

void CountNonNull(const TPivotColumn& column, std::size_t begin, std::size_t count,
                  const std::uint32_t* cell, TPivotCellColumns::TField& field) {
    for (std::size_t i = 0; i < count; ++i)
        if (!column.IsNull(begin + i))
            ++field.count[cell[i]];
}

// One pass over a range of rows into raw cells.
class TRangeAggregator {
public:
    TRangeAggregator(const TPivotSource& source, const std::vector<const TPivotDomain*>& domains,
                     const TPivotAggregationRequest& request,
                     const std::vector<TPivotDataSlot>& slots, std::uint64_t columnRadix,
                     std::uint64_t dummyCell)
        : source_(source), domains_(domains), request_(request), slots_(slots),
          columnRadix_(columnRadix), dummyCell_(dummyCell) {}

    // Dense: cells are addressed by key. Sparse (`index` given): keys are numbered in the
    // order they appear, cell 0 being the sink of filtered rows.
    void Run(std::size_t begin, std::size_t end, TPivotCellColumns& cells, TPivotHashMap* index,
             TPivotProgress* progress, bool reports, const std::atomic<bool>& stop) {
        for (std::size_t chunk = begin; chunk < end; chunk += ChunkRows) {
            if (stop.load(std::memory_order_relaxed) || (progress && progress->IsCancelled()))
                return;
            if (progress && reports)
                progress->Report(0.9 * static_cast<double>(chunk - begin) /
                                 static_cast<double>(end - begin));
            const std::size_t chunkEnd = std::min(end, chunk + ChunkRows);
            for (std::size_t block = chunk; block < chunkEnd; block += BlockRows)
                RunBlock(block, std::min(chunkEnd, block + BlockRows) - block, cells, index);
        }
    }

private:
    void AxisKeys(const std::vector<int>& axisColumns, std::size_t begin, std::size_t count,
                  std::uint64_t* keys) {
        if (axisColumns.empty()) {
            std::fill(keys, keys + count, 0);
            return;
        }
        for (std::size_t l = 0; l < axisColumns.size(); ++l) {
            const int column = axisColumns[l];
            const TPivotDomain& domain = *domains_[column];
            domain.MapRows(source_.columns[column], begin, count, ids_);
            if (l == 0) {
                for (std::size_t i = 0; i < count; ++i)
                    keys[i] = ids_[i];
            } else {
                const std::uint64_t radix = domain.Cardinality();
                for (std::size_t i = 0; i < count; ++i)
                    keys[i] = keys[i] * radix + ids_[i];
            }
        }
    }

    // Dense cells: the cell of a row is the mixed-radix number of its ids over the row
    // fields, then the column fields, which fits 32 bits.
    void DenseCells(std::size_t begin, std::size_t count) {
        bool first = true;
        for (const auto* axis : {&request_.rowColumns, &request_.columnColumns})
            for (const int column : *axis) {
                domains_[column]->CombineRows(source_.columns[column], begin, count, cell_, first);
                first = false;
            }
        if (first)
            std::fill(cell_, cell_ + count, 0u);
        const auto dummy = static_cast<std::uint32_t>(dummyCell_);
        for (const auto& filter : request_.filters) {
            domains_[filter.column]->MapRows(source_.columns[filter.column], begin, count, ids_);
            const std::uint8_t* allowed = filter.allowed.data();
            for (std::size_t i = 0; i < count; ++i)
                cell_[i] = allowed[ids_[i]] ? cell_[i] : dummy;
        }
    }

    void RunBlock(std::size_t begin, std::size_t count, TPivotCellColumns& cells,
                  TPivotHashMap* index) {
        if (!index) {
            DenseCells(begin, count);
            Accumulate(begin, count, cells);
            return;
        }
        AxisKeys(request_.rowColumns, begin, count, rowKeys_);
        AxisKeys(request_.columnColumns, begin, count, columnKeys_);
        for (std::size_t i = 0; i < count; ++i)
            rowKeys_[i] = rowKeys_[i] * columnRadix_ + columnKeys_[i];
        for (const auto& filter : request_.filters) {
            domains_[filter.column]->MapRows(source_.columns[filter.column], begin, count, ids_);
            const std::uint8_t* allowed = filter.allowed.data();
            for (std::size_t i = 0; i < count; ++i)
                if (!allowed[ids_[i]])
                    rowKeys_[i] = dummyCell_;
        }
        {
            for (std::size_t i = 0; i < count; ++i) {
                if (rowKeys_[i] == dummyCell_) {
                    cell_[i] = 0;
                    continue;
                }
                const auto next = static_cast<std::uint32_t>(cells.Size());
                cell_[i] = index->FindOrInsert(rowKeys_[i], next);
                if (cell_[i] == next)
                    cells.Resize(next + 1);
            }
        }
        Accumulate(begin, count, cells);
    }

    void Accumulate(std::size_t begin, std::size_t count, TPivotCellColumns& cells) {
        std::uint32_t* rows = cells.rows.data();
        for (std::size_t i = 0; i < count; ++i)
            ++rows[cell_[i]];
        for (std::size_t s = 0; s < slots_.size(); ++s) {
            const TPivotDataSlot& slot = slots_[s];
            const TPivotColumn& column = source_.columns[slot.column];
            auto& field = cells.fields[s];
            if (!slot.numeric) {
                if (field.hasCount)
                    CountNonNull(column, begin, count, cell_, field);
                continue;
            }
            const double factor = column.ValueFactor();
            switch (column.storage) {
            case TPivotStorage::pstInt32:
                AccumulateColumn(column.int32Values.data(), column, begin, count, cell_, field,
                                 slot.shift, factor);
                break;
            case TPivotStorage::pstInt64:
                AccumulateColumn(column.int64Values.data(), column, begin, count, cell_, field,
                                 slot.shift, factor);
                break;
            case TPivotStorage::pstDouble:
                AccumulateColumn(column.doubleValues.data(), column, begin, count, cell_, field,
                                 slot.shift, factor);
                break;
            case TPivotStorage::pstUInt8:
                AccumulateColumn(column.uint8Values.data(), column, begin, count, cell_, field,
                                 slot.shift, factor);
                break;
            case TPivotStorage::pstCodes:
                break;
            }
        }
    }

    const TPivotSource& source_;
    const std::vector<const TPivotDomain*>& domains_;
    const TPivotAggregationRequest& request_;
    const std::vector<TPivotDataSlot>& slots_;
    std::uint64_t columnRadix_;
    std::uint64_t dummyCell_;
    std::uint32_t ids_[BlockRows];
    std::uint64_t rowKeys_[BlockRows];
    std::uint64_t columnKeys_[BlockRows];
    std::uint32_t cell_[BlockRows];
};

// Builds an axis tree from the keys of its leaf groups, sorted ascending (which is the
// lexicographic order of their id tuples).
TPivotAxisTree BuildTree(const std::vector<int>& axisColumns,
                         const std::vector<std::uint64_t>& radix,
                         const std::vector<std::uint64_t>& leafKeys) {
    TPivotAxisTree tree;
    tree.columns = axisColumns;
    const std::size_t depth = axisColumns.size();
    // divisor[l]: the key of a leaf divided by it is the key of its level-l ancestor.
    std::vector<std::uint64_t> divisor(depth + 1, 1);
    for (std::size_t l = depth; l-- > 0;)
        divisor[l] = divisor[l + 1] * radix[l];

    tree.parent.push_back(UINT32_MAX);
    tree.valueId.push_back(0);
    tree.level.push_back(0);
    tree.firstChild.push_back(1);
    tree.childCount.push_back(0);
    tree.levelStart = {0, 1};
    std::vector<std::uint64_t> previousPrefixes{0}; // keys of the nodes of the level above
    for (std::size_t l = 1; l <= depth; ++l) {
        std::vector<std::uint64_t> prefixes;
        const std::uint32_t parentBase = tree.levelStart[l - 1];
        std::size_t parentIndex = 0;
        bool first = true;
        std::uint64_t last = 0;
        for (const std::uint64_t key : leafKeys) {
            const std::uint64_t prefix = key / divisor[l];
            if (!first && prefix == last)
                continue;
            first = false;
            last = prefix;
            const std::uint64_t parentPrefix = prefix / radix[l - 1];
            while (previousPrefixes[parentIndex] != parentPrefix)
                ++parentIndex;
            const auto parent = static_cast<std::uint32_t>(parentBase + parentIndex);
            const auto node = static_cast<std::uint32_t>(tree.parent.size());
            if (tree.childCount[parent] == 0)
                tree.firstChild[parent] = node;
            ++tree.childCount[parent];
            tree.parent.push_back(parent);
            tree.valueId.push_back(static_cast<std::uint32_t>(prefix % radix[l - 1]));
            tree.level.push_back(static_cast<std::uint8_t>(l));
            tree.firstChild.push_back(0);
            tree.childCount.push_back(0);
            prefixes.push_back(prefix);
        }
        tree.levelStart.push_back(static_cast<std::uint32_t>(tree.parent.size()));
        previousPrefixes.swap(prefixes);
    }
    return tree;
}

double FirstValue(const TPivotColumn& column, std::size_t rowCount) {
    for (std::size_t row = 0; row < rowCount; ++row)
        if (!column.IsNull(row))
            return column.NumberAt(row);
    return 0;
}

void CheckCancelled(TPivotProgress* progress) {
    if (progress && progress->IsCancelled())
        throw TPivotCancelled();
}

} // namespace

std::shared_ptr<TPivotCube>
TPivotAggregator::Aggregate(const TPivotSource& source,
                            const std::vector<const TPivotDomain*>& domains,
                            const TPivotAggregationRequest& request, TPivotProgress* progress) {
    const std::size_t rowCount = source.rowCount;
    auto cube = std::make_shared<TPivotCube>();
    cube->slots = request.slots;
    for (auto& slot : cube->slots) {
        const TPivotColumn& column = source.columns[slot.column];
        slot.numeric = column.storage != TPivotStorage::pstCodes;
        if (slot.parts & papSumSq)
            slot.parts |= papSum;
        slot.hasNulls = !column.nullBits.empty();
        slot.shift = slot.numeric && (slot.parts & papSumSq) ? FirstValue(column, rowCount) : 0;
    }

    auto radixOf = [&](const std::vector<int>& axisColumns, std::uint64_t& product) {
        std::vector<std::uint64_t> radix;
        product = 1;
        for (int column : axisColumns) {
            radix.push_back(domains[column]->Cardinality());
            if (!MultiplyChecked(product, radix.back(), product))
                throw TPivotError("Too many groups to summarise.");
        }
        return radix;
    };
    std::uint64_t rowRadix = 0, columnRadix = 0, keyCount = 0;
    const auto rowRadixes = radixOf(request.rowColumns, rowRadix);
    const auto columnRadixes = radixOf(request.columnColumns, columnRadix);
    if (!MultiplyChecked(rowRadix, columnRadix, keyCount) || keyCount == UINT64_MAX)
        throw TPivotError("Too many groups to summarise.");
    const std::size_t denseLimit =
        request.denseCellLimit ? request.denseCellLimit : DefaultDenseLimit(rowCount);
    const bool dense = keyCount <= denseLimit;
    const std::uint64_t dummyCell = keyCount; // one past the last key

    TPivotCellColumns raw;
    raw.Configure(cube->slots);
    TPivotHashMap rawIndex;
    std::atomic<bool> stop{false};
    if (dense) {
        raw.Resize(keyCount + 1);
        TRangeAggregator main(source, domains, request, cube->slots, columnRadix, dummyCell);
        if (rowCount >= ParallelRows && std::thread::hardware_concurrency() > 1) {
            const std::size_t half = rowCount / 2;
            TPivotCellColumns second;
            second.Configure(cube->slots);
            second.Resize(keyCount + 1);
            auto helper = std::make_unique<TRangeAggregator>(source, domains, request, cube->slots,
                                                             columnRadix, dummyCell);
            std::thread worker(
                [&] { helper->Run(half, rowCount, second, nullptr, progress, false, stop); });
            try {
                main.Run(0, half, raw, nullptr, progress, true, stop);
            } catch (...) {
                stop = true;
                worker.join();
                throw;
            }
            worker.join();
            CheckCancelled(progress);
            raw.MergeAll(second);
        } else {
            main.Run(0, rowCount, raw, nullptr, progress, true, stop);
        }
    } else {
        raw.Resize(1); // cell 0 takes the filtered rows
        TRangeAggregator main(source, domains, request, cube->slots, columnRadix, dummyCell);
        main.Run(0, rowCount, raw, &rawIndex, progress, true, stop);
    }
    CheckCancelled(progress);

    // The keys of the groups that received rows, and the raw cell of each (key, cell) pair.
    std::vector<std::uint64_t> cellKeys;
    std::vector<std::uint32_t> cellOfKey;
    std::vector<std::uint64_t> rowKeys, columnKeys;
    if (dense) {
        std::vector<std::uint8_t> columnPresent(columnRadix);
        const std::uint32_t* rows = raw.rows.data();
        for (std::uint64_t rk = 0; rk < rowRadix; ++rk) {
            bool rowPresent = false;
            for (std::uint64_t ck = 0; ck < columnRadix; ++ck) {
                const std::uint64_t key = rk * columnRadix + ck;
                if (!rows[key])
                    continue;
                cellKeys.push_back(key);
                cellOfKey.push_back(static_cast<std::uint32_t>(key));
                columnPresent[ck] = 1;
                rowPresent = true;
            }
            if (rowPresent)
                rowKeys.push_back(rk);
        }
        for (std::uint64_t ck = 0; ck < columnRadix; ++ck)
            if (columnPresent[ck])
                columnKeys.push_back(ck);
    } else {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs;
        rawIndex.ForEach([&](std::uint64_t key, std::uint32_t cell) {
            if (raw.rows[cell])
                pairs.emplace_back(key, cell);
        });
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [key, cell] : pairs) {
            cellKeys.push_back(key);
            cellOfKey.push_back(cell);
            rowKeys.push_back(key / columnRadix);
            columnKeys.push_back(key % columnRadix);
        }
        rowKeys.erase(std::unique(rowKeys.begin(), rowKeys.end()), rowKeys.end());
        std::sort(columnKeys.begin(), columnKeys.end());
        columnKeys.erase(std::unique(columnKeys.begin(), columnKeys.end()), columnKeys.end());
    }
    cube->rows = BuildTree(request.rowColumns, rowRadixes, rowKeys);
    cube->columns = BuildTree(request.columnColumns, columnRadixes, columnKeys);
    CheckCancelled(progress);

    // Leaf node of every axis key that occurs.
    auto leafIndex = [](const TPivotAxisTree& tree, const std::vector<std::uint64_t>& keys,
                        std::uint64_t radix) {
        const std::uint32_t base = tree.levelStart[tree.Depth()];
        std::vector<std::uint32_t> dense;
        TPivotHashMap sparse;
        if (radix <= (std::uint64_t{1} << 24)) {
            dense.assign(radix, 0);
            for (std::size_t i = 0; i < keys.size(); ++i)
                dense[keys[i]] = static_cast<std::uint32_t>(base + i);
        } else {
            sparse = TPivotHashMap(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i)
                sparse.FindOrInsert(keys[i], static_cast<std::uint32_t>(base + i));
        }
        return std::make_pair(std::move(dense), std::move(sparse));
    };
    const auto [rowLeafDense, rowLeafSparse] = leafIndex(cube->rows, rowKeys, rowRadix);
    const auto [columnLeafDense, columnLeafSparse] =
        leafIndex(cube->columns, columnKeys, columnRadix);
    auto rowLeaf = [&](std::uint64_t key) {
        return rowLeafDense.empty() ? *rowLeafSparse.Find(key)
                                    : rowLeafDense[static_cast<std::size_t>(key)];
    };
    auto columnLeaf = [&](std::uint64_t key) {
        return columnLeafDense.empty() ? *columnLeafSparse.Find(key)
                                       : columnLeafDense[static_cast<std::size_t>(key)];
    };

    // Node cells: the leaf cells, then every total merged from its children.
    const std::size_t rowNodes = cube->rows.NodeCount();
    const std::size_t columnNodes = cube->columns.NodeCount();
    std::uint64_t nodeCells = 0;
    cube->dense_ = MultiplyChecked(rowNodes, columnNodes, nodeCells) && nodeCells <= denseLimit &&
                   nodeCells < UINT32_MAX;
    auto& cells = cube->cells_;
    cells.Configure(cube->slots);
    if (cube->dense_) {
        cells.Resize(nodeCells);
        std::vector<std::uint32_t> to(cellKeys.size());
        for (std::size_t i = 0; i < cellKeys.size(); ++i)
            to[i] = static_cast<std::uint32_t>(rowLeaf(cellKeys[i] / columnRadix) * columnNodes +
                                               columnLeaf(cellKeys[i] % columnRadix));
        cells.CopyCells(raw, cellOfKey, to);
        raw = TPivotCellColumns{};
        // Column totals within each leaf row, then row totals from whole child rows; both
        // trees number parents before children, so walking backwards completes children
        // before they are added to their parent.
        const std::size_t firstLeafRow = cube->rows.levelStart[cube->rows.Depth()];
        if (columnNodes > 1)
            for (std::size_t r = firstLeafRow; r < rowNodes; ++r)
                cells.RollUp(r * columnNodes, cube->columns.parent.data(), columnNodes);
        const auto& rowParent = cube->rows.parent;
        for (std::size_t r = rowNodes; r-- > 1;)
            cells.AddRange(rowParent[r] * columnNodes, r * columnNodes, columnNodes);
    } else {
        auto& index = cube->sparseIndex_;
        index = TPivotHashMap(cellKeys.size() * 2);
        auto cellOf = [&](std::uint32_t r, std::uint32_t c) {
            const auto next = static_cast<std::uint32_t>(cells.Size());
            const auto cell = index.FindOrInsert(static_cast<std::uint64_t>(r) << 32 | c, next);
            if (cell == next)
                cells.Resize(next + 1);
            return cell;
        };
        for (std::size_t i = 0; i < cellKeys.size(); ++i) {
            const auto leafR = rowLeaf(cellKeys[i] / columnRadix);
            const auto leafC = columnLeaf(cellKeys[i] % columnRadix);
            for (std::uint32_t r = leafR; r != UINT32_MAX; r = cube->rows.parent[r])
                for (std::uint32_t c = leafC; c != UINT32_MAX; c = cube->columns.parent[c])
                    cells.Merge(cellOf(r, c), raw, cellOfKey[i]);
            if (i % 65536 == 0)
                CheckCancelled(progress);
        }
    }
    if (progress)
        progress->Report(1.0);
    return cube;
}

} // namespace orv::pivot

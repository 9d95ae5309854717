#include "pivot/PivotCells.h"
#include "pivot/PivotRowPass.h"
#include "pivot/TPivotCube.h"
#include "pivot/TPivotError.h"
#include "pivot/TPivotProgress.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>

namespace orv::pivot {

namespace {

// Below this many rows (a few milliseconds of work) a second thread costs more than it
// saves: on a busy machine it may wait for a core longer than the pass takes.
constexpr std::size_t ParallelRows = std::size_t{1} << 21;

// Raw cells are addressed by the mixed-radix number of the group ids (first field most
// significant); up to this many (or four per row) they live in a plain array.
std::size_t DefaultDenseLimit(std::size_t rowCount) {
    return std::max<std::size_t>(std::size_t{1} << 22, 4 * rowCount);
}

bool MultiplyChecked(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}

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

double FirstStoredNumber(const TPivotColumn& column, std::size_t rowCount) {
    for (std::size_t row = 0; row < rowCount; ++row)
        if (!column.IsNull(row))
            return column.StoredNumberAt(row);
    return 0;
}

void CheckCancelled(TPivotProgress* progress) {
    if (progress && progress->IsCancelled())
        throw TPivotCancelled();
}

// How the row pass numbers group combinations: the key of a row is the mixed-radix number
// of its group ids, row fields first (most significant), then column fields.
struct TKeySpace {
    std::vector<std::uint64_t> rowRadixes, columnRadixes;
    std::uint64_t rowRadix = 1, columnRadix = 1, keyCount = 1;
    bool dense = true; // raw cells in a plain array indexed by key, the sink at keyCount
    std::size_t denseLimit = 0;

    TKeySpace(const std::vector<const TPivotDomain*>& domains,
              const TPivotAggregationRequest& request, std::size_t rowCount) {
        auto radixOf = [&](const std::vector<int>& axisColumns, std::uint64_t& product) {
            std::vector<std::uint64_t> radix;
            for (int column : axisColumns) {
                radix.push_back(domains[column]->Cardinality());
                if (!MultiplyChecked(product, radix.back(), product))
                    throw TPivotError("Too many groups to summarise.");
            }
            return radix;
        };
        rowRadixes = radixOf(request.rowColumns, rowRadix);
        columnRadixes = radixOf(request.columnColumns, columnRadix);
        if (!MultiplyChecked(rowRadix, columnRadix, keyCount) || keyCount == UINT64_MAX)
            throw TPivotError("Too many groups to summarise.");
        denseLimit = request.denseCellLimit ? request.denseCellLimit : DefaultDenseLimit(rowCount);
        dense = keyCount <= denseLimit && keyCount < UINT32_MAX;
    }
};

// Reads the rows into raw cells: dense ones by key (with a second thread when the rows are
// many), or cells numbered as keys appear, with their index.
void ReadRows(const TPivotSource& source, const std::vector<const TPivotDomain*>& domains,
              const TPivotAggregationRequest& request, const std::vector<TPivotDataSlot>& slots,
              const TKeySpace& keys, TPivotCells& raw, TPivotHashMap& rawIndex,
              TPivotProgress* progress) {
    const std::size_t rowCount = source.rowCount;
    const std::uint64_t sinkKey = keys.keyCount; // one past the last key
    std::atomic<bool> stop{false};
    TPivotRowPass main(source, domains, request, slots, keys.columnRadix, sinkKey);
    if (!keys.dense) {
        raw.Resize(1); // cell 0 takes the filtered rows
        main.Run(0, rowCount, raw, &rawIndex, progress, true, stop);
        return;
    }
    // The second thread's own cells must be filled and merged too: worth it only when the
    // rows outnumber the cells. The split falls on a word of the null bitmaps.
    const std::size_t half = (rowCount / 2) & ~std::size_t{63};
    const bool manyRows = request.parallelRows
                              ? rowCount >= request.parallelRows
                              : rowCount >= ParallelRows && rowCount >= 2 * keys.keyCount;
    if (!manyRows || half == 0 || std::thread::hardware_concurrency() < 2) {
        raw.Resize(keys.keyCount + 1);
        main.Run(0, rowCount, raw, nullptr, progress, true, stop);
        return;
    }
    TPivotCells second;
    second.Configure(slots);
    TPivotRowPass helper(source, domains, request, slots, keys.columnRadix, sinkKey);
    std::exception_ptr helperError;
    std::thread worker([&] {
        try {
            second.Resize(keys.keyCount + 1);
            helper.Run(half, rowCount, second, nullptr, progress, false, stop);
        } catch (...) {
            helperError = std::current_exception();
            stop = true;
        }
    });
    try {
        raw.Resize(keys.keyCount + 1);
        main.Run(0, half, raw, nullptr, progress, true, stop);
    } catch (...) {
        stop = true;
        worker.join();
        throw;
    }
    worker.join();
    if (helperError)
        std::rethrow_exception(helperError);
    CheckCancelled(progress);
    raw.MergeAll(second);
}

// The keys of the axis groups that received rows, ascending (the order of their id tuples).
struct TPresentKeys {
    std::vector<std::uint64_t> rows, columns;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> sparseCells; // (key, raw cell)
    std::size_t cells = 0;

    TPresentKeys(const TKeySpace& keys, const TPivotCells& raw, const TPivotHashMap& rawIndex) {
        if (keys.dense) {
            std::vector<std::uint8_t> columnPresent(keys.columnRadix);
            for (std::uint64_t rk = 0; rk < keys.rowRadix; ++rk) {
                std::size_t inRow = 0;
                for (std::uint64_t ck = 0; ck < keys.columnRadix; ++ck) {
                    const bool present = raw.Rows(rk * keys.columnRadix + ck) != 0;
                    columnPresent[ck] |= present;
                    inRow += present;
                }
                if (inRow)
                    rows.push_back(rk);
                cells += inRow;
            }
            for (std::uint64_t ck = 0; ck < keys.columnRadix; ++ck)
                if (columnPresent[ck])
                    columns.push_back(ck);
            return;
        }
        rawIndex.ForEach([&](std::uint64_t key, std::uint32_t cell) {
            if (raw.Rows(cell) != 0)
                sparseCells.emplace_back(key, cell);
        });
        std::sort(sparseCells.begin(), sparseCells.end());
        for (const auto& [key, cell] : sparseCells) {
            rows.push_back(key / keys.columnRadix);
            columns.push_back(key % keys.columnRadix);
        }
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        cells = sparseCells.size();
    }
};

// An axis of one field on which null does not occur (a customer field), or of no field,
// numbers its nodes in the order of its keys, each node at or below its key (the total
// takes the place of the absent null).
bool NodesAtOrBelowKeys(const TPivotAxisTree& tree, const std::vector<std::uint64_t>& keys) {
    return !keys.empty() && (tree.Depth() == 0 || (tree.Depth() == 1 && keys.front() != 0));
}

// Node cells made in the raw cells' own memory when both axes number their nodes at or below
// their keys: each cell moves down to its node, in ascending order, so that no cell is
// overwritten before it has moved; totals start empty.
void MoveCellsToNodes(TPivotCube& cube, TPivotCells& cells, const TKeySpace& keys,
                      const TPresentKeys& present) {
    const std::size_t rowBase = cube.rows.levelStart[cube.rows.Depth()];
    const std::size_t columnBase = cube.columns.levelStart[cube.columns.Depth()];
    const std::size_t columnNodes = cube.columns.NodeCount();
    double* values = cells.Data();
    const std::size_t width = cells.Width();
    const double* empty = cells.EmptyCell();
    std::vector<std::uint64_t> columnFrom(columnNodes); // key of each column node
    for (std::size_t c = 0; c < present.columns.size(); ++c)
        columnFrom[columnBase + c] = present.columns[c];
    for (std::size_t r = 0; r < present.rows.size(); ++r) {
        const std::size_t node = rowBase + r;
        for (std::size_t c = 0; c < columnNodes; ++c) {
            double* target = values + (node * columnNodes + c) * width;
            const double* source =
                c < columnBase
                    ? empty
                    : values + (present.rows[r] * keys.columnRadix + columnFrom[c]) * width;
            if (source != target)
                std::copy(source, source + width, target);
        }
    }
    for (std::size_t cell = 0; cell < rowBase * columnNodes; ++cell)
        std::copy(empty, empty + width, values + cell * width);
    cells.Resize(cube.rows.NodeCount() * columnNodes);
}

// Node cells in fresh memory: the leaf cells copied (a plain matrix) or merged into every
// node pair above them (a hash map, when the matrix would be too large).
void CopyCellsToNodes(TPivotCube& cube, TPivotCells& cells, const TPivotCells& raw,
                      const TKeySpace& keys, TPresentKeys& present, bool denseNodes,
                      TPivotHashMap& nodeIndex, TPivotProgress* progress) {
    const std::uint32_t rowBase = cube.rows.levelStart[cube.rows.Depth()];
    const std::uint32_t columnBase = cube.columns.levelStart[cube.columns.Depth()];
    const std::size_t columnNodes = cube.columns.NodeCount();
    // Every raw cell that received rows, with the leaf nodes of its row and column groups.
    std::vector<std::uint32_t> leafRow, leafColumn, rawCell;
    leafRow.reserve(present.cells);
    leafColumn.reserve(present.cells);
    rawCell.reserve(present.cells);
    if (keys.dense) {
        // Keys and leaves run in the same order, so leaves are counted, not looked up.
        std::vector<std::uint32_t> columnLeaf(keys.columnRadix, 0);
        for (std::size_t i = 0; i < present.columns.size(); ++i)
            columnLeaf[present.columns[i]] = static_cast<std::uint32_t>(columnBase + i);
        for (std::size_t r = 0; r < present.rows.size(); ++r) {
            const std::uint64_t first = present.rows[r] * keys.columnRadix;
            for (std::uint64_t ck = 0; ck < keys.columnRadix; ++ck)
                if (raw.Rows(first + ck) != 0) {
                    leafRow.push_back(static_cast<std::uint32_t>(rowBase + r));
                    leafColumn.push_back(columnLeaf[ck]);
                    rawCell.push_back(static_cast<std::uint32_t>(first + ck));
                }
        }
    } else {
        TPivotHashMap columnLeaf(present.columns.size());
        for (std::size_t i = 0; i < present.columns.size(); ++i)
            columnLeaf.FindOrInsert(present.columns[i], static_cast<std::uint32_t>(columnBase + i));
        std::size_t r = 0;
        for (const auto& [key, cell] : present.sparseCells) {
            while (present.rows[r] != key / keys.columnRadix)
                ++r;
            leafRow.push_back(static_cast<std::uint32_t>(rowBase + r));
            leafColumn.push_back(*columnLeaf.Find(key % keys.columnRadix));
            rawCell.push_back(cell);
        }
        present.sparseCells = {};
    }

    if (denseNodes) {
        cells.Resize(cube.rows.NodeCount() * columnNodes);
        std::vector<std::uint32_t>& to = leafRow; // reused in place
        for (std::size_t i = 0; i < to.size(); ++i)
            to[i] = static_cast<std::uint32_t>(leafRow[i] * columnNodes + leafColumn[i]);
        cells.CopyCells(raw, rawCell, to);
        return;
    }
    nodeIndex = TPivotHashMap(rawCell.size() * 2);
    auto cellOf = [&](std::uint32_t r, std::uint32_t c) {
        const auto next = static_cast<std::uint32_t>(cells.Size());
        const auto cell = nodeIndex.FindOrInsert(static_cast<std::uint64_t>(r) << 32 | c, next);
        if (cell == next)
            cells.Resize(next + 1);
        return cell;
    };
    for (std::size_t i = 0; i < rawCell.size(); ++i) {
        for (std::uint32_t r = leafRow[i]; r != UINT32_MAX; r = cube.rows.parent[r])
            for (std::uint32_t c = leafColumn[i]; c != UINT32_MAX; c = cube.columns.parent[c])
                cells.Merge(cellOf(r, c), raw, rawCell[i]);
        if (i % 65536 == 0)
            CheckCancelled(progress);
    }
}

} // namespace

std::shared_ptr<TPivotCube>
TPivotAggregator::Aggregate(const TPivotSource& source,
                            const std::vector<const TPivotDomain*>& domains,
                            const TPivotAggregationRequest& request, TPivotProgress* progress) {
    auto cube = std::make_shared<TPivotCube>();
    cube->slots = request.slots;
    for (auto& slot : cube->slots) {
        const TPivotColumn& column = source.columns[slot.column];
        slot.numeric = column.storage != TPivotStorage::pstCodes;
        if (slot.parts & papSumSq)
            slot.parts |= papSum;
        slot.hasNulls = !column.nullBits.empty();
        slot.shift = slot.numeric && (slot.parts & papSumSq)
                         ? FirstStoredNumber(column, source.rowCount)
                         : 0;
        slot.divisor = column.ValueDivisor();
        if (slot.numeric && (slot.parts & papSum)) {
            if (slot.magnitude < 0)
                slot.magnitude = StoredMagnitude(column, source.rowCount);
            const bool integers = column.storage != TPivotStorage::pstDouble;
            slot.sumSplit = SumSplit(slot.magnitude, source.rowCount, integers);
            // Squares of differences of two stored numbers.
            const double squareMagnitude = 4 * slot.magnitude * slot.magnitude;
            if (slot.parts & papSumSq)
                slot.squareSplit = SumSplit(squareMagnitude, source.rowCount, integers);
        }
    }
    const TKeySpace keys(domains, request, source.rowCount);

    TPivotCells raw;
    raw.Configure(cube->slots);
    TPivotHashMap rawIndex;
    ReadRows(source, domains, request, cube->slots, keys, raw, rawIndex, progress);
    CheckCancelled(progress);

    TPresentKeys present(keys, raw, rawIndex);
    rawIndex = TPivotHashMap{};
    cube->rows = BuildTree(request.rowColumns, keys.rowRadixes, present.rows);
    cube->columns = BuildTree(request.columnColumns, keys.columnRadixes, present.columns);
    CheckCancelled(progress);

    const std::size_t rowNodes = cube->rows.NodeCount();
    const std::size_t columnNodes = cube->columns.NodeCount();
    if (keys.dense && NodesAtOrBelowKeys(cube->rows, present.rows) &&
        NodesAtOrBelowKeys(cube->columns, present.columns)) {
        cube->dense_ = true;
        cube->cells_ = std::move(raw);
        MoveCellsToNodes(*cube, cube->cells_, keys, present);
    } else {
        std::uint64_t nodeCells = 0;
        cube->dense_ = MultiplyChecked(rowNodes, columnNodes, nodeCells) &&
                       nodeCells <= keys.denseLimit && nodeCells < UINT32_MAX;
        cube->cells_.Configure(cube->slots);
        CopyCellsToNodes(*cube, cube->cells_, raw, keys, present, cube->dense_, cube->sparseIndex_,
                         progress);
        raw.Clear();
    }
    if (cube->dense_) {
        // Column totals within each leaf row, then row totals from whole child rows; both
        // trees number parents before children, so walking backwards completes children
        // before they are added to their parent.
        const std::size_t firstLeafRow = cube->rows.levelStart[cube->rows.Depth()];
        if (columnNodes > 1)
            cube->cells_.RollUpColumns(firstLeafRow, rowNodes, columnNodes,
                                       cube->columns.parent.data());
        cube->cells_.RollUpRows(rowNodes, columnNodes, cube->rows.parent.data());
    }
    if (progress)
        progress->Report(1.0);
    return cube;
}

} // namespace orv::pivot

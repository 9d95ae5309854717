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
    const bool dense = keyCount <= denseLimit && keyCount < UINT32_MAX;
    const std::uint64_t sinkKey = keyCount; // one past the last key

    TPivotCells raw;
    raw.Configure(cube->slots);
    TPivotHashMap rawIndex;
    std::atomic<bool> stop{false};
    TPivotRowPass main(source, domains, request, cube->slots, columnRadix, sinkKey);
    if (dense) {
        // Each thread fills cells of its own, merged afterwards; the split falls on a word
        // of the null bitmaps.
        // The second thread's own cells must be filled and merged too: worth it only when
        // the rows outnumber the cells.
        const std::size_t half = (rowCount / 2) & ~std::size_t{63};
        const bool manyRows = request.parallelRows
                                  ? rowCount >= request.parallelRows
                                  : rowCount >= ParallelRows && rowCount >= 2 * keyCount;
        if (manyRows && half > 0 && std::thread::hardware_concurrency() > 1) {
            TPivotCells second;
            second.Configure(cube->slots);
            TPivotRowPass helper(source, domains, request, cube->slots, columnRadix, sinkKey);
            std::exception_ptr helperError;
            std::thread worker([&] {
                try {
                    second.Resize(keyCount + 1);
                    helper.Run(half, rowCount, second, nullptr, progress, false, stop);
                } catch (...) {
                    helperError = std::current_exception();
                    stop = true;
                }
            });
            try {
                raw.Resize(keyCount + 1);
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
        } else {
            raw.Resize(keyCount + 1);
            main.Run(0, rowCount, raw, nullptr, progress, true, stop);
        }
    } else {
        raw.Resize(1); // cell 0 takes the filtered rows
        main.Run(0, rowCount, raw, &rawIndex, progress, true, stop);
    }
    CheckCancelled(progress);

    // The keys of the axis groups that received rows, in ascending order (the order of
    // their id tuples).
    std::vector<std::uint64_t> rowKeys, columnKeys;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> sparseCells; // (key, raw cell)
    std::size_t presentCells = 0;
    if (dense) {
        std::vector<std::uint8_t> columnPresent(columnRadix);
        for (std::uint64_t rk = 0; rk < rowRadix; ++rk) {
            std::size_t inRow = 0;
            for (std::uint64_t ck = 0; ck < columnRadix; ++ck) {
                const bool present = raw.Rows(rk * columnRadix + ck) != 0;
                columnPresent[ck] |= present;
                inRow += present;
            }
            if (inRow)
                rowKeys.push_back(rk);
            presentCells += inRow;
        }
        for (std::uint64_t ck = 0; ck < columnRadix; ++ck)
            if (columnPresent[ck])
                columnKeys.push_back(ck);
    } else {
        rawIndex.ForEach([&](std::uint64_t key, std::uint32_t cell) {
            if (raw.Rows(cell) != 0)
                sparseCells.emplace_back(key, cell);
        });
        std::sort(sparseCells.begin(), sparseCells.end());
        for (const auto& [key, cell] : sparseCells) {
            rowKeys.push_back(key / columnRadix);
            columnKeys.push_back(key % columnRadix);
        }
        rowKeys.erase(std::unique(rowKeys.begin(), rowKeys.end()), rowKeys.end());
        std::sort(columnKeys.begin(), columnKeys.end());
        columnKeys.erase(std::unique(columnKeys.begin(), columnKeys.end()), columnKeys.end());
        presentCells = sparseCells.size();
    }
    cube->rows = BuildTree(request.rowColumns, rowRadixes, rowKeys);
    cube->columns = BuildTree(request.columnColumns, columnRadixes, columnKeys);
    CheckCancelled(progress);

    const std::uint32_t rowBase = cube->rows.levelStart[cube->rows.Depth()];
    const std::uint32_t columnBase = cube->columns.levelStart[cube->columns.Depth()];
    const std::size_t rowNodes = cube->rows.NodeCount();
    const std::size_t columnNodes = cube->columns.NodeCount();
    auto& cells = cube->cells_;

    // An axis of one field on which null does not occur (a customer field), or of no field,
    // numbers its nodes in the order of its keys, each node at or below its key (the total
    // takes the place of the absent null). When both axes do, the node cells are made in
    // the raw cells' own memory, moving each cell down to its node.
    auto keysDescend = [](const TPivotAxisTree& tree, const std::vector<std::uint64_t>& keys) {
        return !keys.empty() && (tree.Depth() == 0 || (tree.Depth() == 1 && keys.front() != 0));
    };
    if (dense && keysDescend(cube->rows, rowKeys) && keysDescend(cube->columns, columnKeys)) {
        cube->dense_ = true;
        cells = std::move(raw);
        double* values = cells.Data();
        const std::size_t width = cells.Width();
        std::vector<std::uint64_t> columnFrom(columnNodes); // source column of each node
        for (std::size_t c = 0; c < columnKeys.size(); ++c)
            columnFrom[columnBase + c] = columnKeys[c];
        std::vector<double> empty(width);
        {
            TPivotCells blank;
            blank.Configure(cube->slots);
            blank.Resize(1);
            std::copy(blank.Cell(0), blank.Cell(0) + width, empty.begin());
        }
        for (std::size_t r = 0; r < rowKeys.size(); ++r) {
            const std::size_t node = rowBase + r;
            for (std::size_t c = 0; c < columnNodes; ++c) {
                double* target = values + (node * columnNodes + c) * width;
                if (c < columnBase) { // the column total: empty until rolled up
                    std::copy(empty.begin(), empty.end(), target);
                    continue;
                }
                const double* source = values + (rowKeys[r] * columnRadix + columnFrom[c]) * width;
                if (source != target)
                    std::copy(source, source + width, target);
            }
        }
        for (std::size_t cell = 0; cell < rowBase * columnNodes; ++cell) // the row total
            std::copy(empty.begin(), empty.end(), values + cell * width);
        cells.Resize(rowNodes * columnNodes);
    } else {
        // Every raw cell that received rows, with the leaf nodes of its row and column groups.
        std::vector<std::uint32_t> leafRow, leafColumn, rawCell;
        leafRow.reserve(presentCells);
        leafColumn.reserve(presentCells);
        rawCell.reserve(presentCells);
        if (dense) {
            // Keys and leaves run in the same order, so leaves are counted, not looked up.
            std::vector<std::uint32_t> columnLeaf(columnRadix, 0);
            for (std::size_t i = 0; i < columnKeys.size(); ++i)
                columnLeaf[columnKeys[i]] = static_cast<std::uint32_t>(columnBase + i);
            for (std::size_t r = 0; r < rowKeys.size(); ++r) {
                const std::uint64_t first = rowKeys[r] * columnRadix;
                for (std::uint64_t ck = 0; ck < columnRadix; ++ck)
                    if (raw.Rows(first + ck) != 0) {
                        leafRow.push_back(static_cast<std::uint32_t>(rowBase + r));
                        leafColumn.push_back(columnLeaf[ck]);
                        rawCell.push_back(static_cast<std::uint32_t>(first + ck));
                    }
            }
        } else {
            TPivotHashMap columnLeaf(columnKeys.size());
            for (std::size_t i = 0; i < columnKeys.size(); ++i)
                columnLeaf.FindOrInsert(columnKeys[i], static_cast<std::uint32_t>(columnBase + i));
            std::size_t r = 0;
            for (const auto& [key, cell] : sparseCells) {
                while (rowKeys[r] != key / columnRadix)
                    ++r;
                leafRow.push_back(static_cast<std::uint32_t>(rowBase + r));
                leafColumn.push_back(*columnLeaf.Find(key % columnRadix));
                rawCell.push_back(cell);
            }
            sparseCells = {};
        }

        // Node cells: the leaf cells, then every total merged from its children.
        std::uint64_t nodeCells = 0;
        cube->dense_ = MultiplyChecked(rowNodes, columnNodes, nodeCells) &&
                       nodeCells <= denseLimit && nodeCells < UINT32_MAX;
        cells.Configure(cube->slots);
        if (cube->dense_) {
            cells.Resize(nodeCells);
            std::vector<std::uint32_t>& to = leafRow; // reused in place
            for (std::size_t i = 0; i < to.size(); ++i)
                to[i] = static_cast<std::uint32_t>(leafRow[i] * columnNodes + leafColumn[i]);
            cells.CopyCells(raw, rawCell, to);
        } else {
            auto& index = cube->sparseIndex_;
            index = TPivotHashMap(rawCell.size() * 2);
            auto cellOf = [&](std::uint32_t r, std::uint32_t c) {
                const auto next = static_cast<std::uint32_t>(cells.Size());
                const auto cell = index.FindOrInsert(static_cast<std::uint64_t>(r) << 32 | c, next);
                if (cell == next)
                    cells.Resize(next + 1);
                return cell;
            };
            for (std::size_t i = 0; i < rawCell.size(); ++i) {
                for (std::uint32_t r = leafRow[i]; r != UINT32_MAX; r = cube->rows.parent[r])
                    for (std::uint32_t c = leafColumn[i]; c != UINT32_MAX;
                         c = cube->columns.parent[c])
                        cells.Merge(cellOf(r, c), raw, rawCell[i]);
                if (i % 65536 == 0)
                    CheckCancelled(progress);
            }
        }
        raw.Clear();
    }
    if (cube->dense_) {
        // Column totals within each leaf row, then row totals from whole child rows; both
        // trees number parents before children, so walking backwards completes children
        // before they are added to their parent.
        if (columnNodes > 1)
            cells.RollUpColumns(rowBase, rowNodes, columnNodes, cube->columns.parent.data());
        cells.RollUpRows(rowNodes, columnNodes, cube->rows.parent.data());
    }
    if (progress)
        progress->Report(1.0);
    return cube;
}

} // namespace orv::pivot

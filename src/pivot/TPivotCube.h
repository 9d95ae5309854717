#pragma once

#include "pivot/PivotCells.h"
#include "pivot/PivotHashMap.h"
#include "pivot/PivotSummary.h"
#include "pivot/TPivotDomain.h"
#include "pivot/TPivotSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The aggregated state of a pivot computation: the group trees of both axes and the
// accumulators of every (row node, column node) pair that rows fall into, totals included
// (a plain matrix, or a hash map when that would be too large). It depends only on
// which fields stand on the axes, which data fields are summarised and the value filters;
// sorting, top values, expansion, options and formats are applied to it by the layout.
namespace orv::pivot {

class TPivotProgress;

// One summarised data field.
struct TPivotDataSlot {
    int column = -1;
    unsigned parts = 0;    // TPivotAccumulatorPart bits kept
    bool numeric = true;   // text columns are only counted
    bool hasNulls = false; // keeps a non-null count of its own
    double shift = 0;      // centre of the squares (a value of the column), stored units
    // Stored number / divisor is the value: 10^scale for fixed-point mantissas, else 1. The
    // cells sum the stored numbers, which for mantissas are integers and add up exactly.
    double divisor = 1;
    // The largest |stored number| of the column's non-null rows: set by the caller (which
    // may keep it between aggregations), or -1 for the aggregator to read the column.
    double magnitude = -1;
    // How the sums of the stored numbers and of their squares stay exact (SumSplit); set by
    // the aggregator. With either nonzero, both sums keep the rests in an error term.
    double sumSplit = 0;
    double squareSplit = 0;
};

// Groups of one axis as a tree: node 0 is the whole axis, nodes of level l (1..depth) stand
// for the groups of the axis's l-th field. Nodes are numbered level by level, so a parent
// always has a smaller number than its children, and the children of a node are consecutive.
struct TPivotAxisTree {
    std::vector<int> columns; // source column of each level, level 1 first
    std::vector<std::uint32_t> parent;
    std::vector<std::uint32_t> valueId; // id in the level's domain; 0 for the root
    std::vector<std::uint8_t> level;
    std::vector<std::uint32_t> firstChild;
    std::vector<std::uint32_t> childCount;
    std::vector<std::uint32_t> levelStart; // nodes of level l: [levelStart[l], levelStart[l+1])

    std::size_t Depth() const { return columns.size(); }
    std::size_t NodeCount() const { return parent.size(); }
    std::size_t MemoryBytes() const;
};

class TPivotCube {
public:
    TPivotAxisTree rows;
    TPivotAxisTree columns;
    std::vector<TPivotDataSlot> slots;

    // Cell index of a node pair, or none when no row falls into it.
    std::optional<std::size_t> CellIndex(std::uint32_t rowNode, std::uint32_t columnNode) const {
        std::size_t cell;
        if (dense_) {
            cell = static_cast<std::size_t>(rowNode) * columns.NodeCount() + columnNode;
        } else {
            const auto* found =
                sparseIndex_.Find(static_cast<std::uint64_t>(rowNode) << 32 | columnNode);
            if (!found)
                return std::nullopt;
            cell = *found;
        }
        if (cells_.Rows(cell) == 0)
            return std::nullopt;
        return cell;
    }
    TPivotAccumulator Accumulator(std::uint32_t rowNode, std::uint32_t columnNode,
                                  std::size_t slot) const {
        const auto cell = CellIndex(rowNode, columnNode);
        return cell ? cells_.Accumulator(*cell, slot) : TPivotAccumulator{};
    }
    const TPivotCells& Cells() const { return cells_; }
    bool IsDense() const { return dense_; }
    std::size_t MemoryBytes() const;

private:
    friend class TPivotAggregator;
    bool dense_ = true;
    TPivotCells cells_;
    TPivotHashMap sparseIndex_; // (row << 32 | column) -> cell, when not dense
};

// The largest |stored number| of a column's non-null rows (0 for text). Reads the column.
double StoredMagnitude(const TPivotColumn& column, std::size_t rowCount);

// What to aggregate, in source column indexes.
struct TPivotAggregationRequest {
    std::vector<int> rowColumns;
    std::vector<int> columnColumns;
    std::vector<TPivotDataSlot> slots; // column, parts and magnitude set by the caller
    struct TFilter {
        int column;
        std::vector<std::uint8_t> allowed; // by domain id
    };
    std::vector<TFilter> filters;
    // Most cells kept in plain arrays (raw and node cells alike); 0: the default, which is
    // the larger of 2^22 and four per row. Beyond it cells go to hash maps.
    std::size_t denseCellLimit = 0;
    // Tables of at least this many rows are read by two threads; 0: automatic (millions of
    // rows, and more rows than cells).
    std::size_t parallelRows = 0;
};

class TPivotAggregator {
public:
    // `domains` is indexed by source column and must hold the domain of every column the
    // request names. Throws TPivotCancelled when the progress object asks to stop, and
    // TPivotError when the groups cannot be numbered in 64 bits.
    static std::shared_ptr<TPivotCube> Aggregate(const TPivotSource& source,
                                                 const std::vector<const TPivotDomain*>& domains,
                                                 const TPivotAggregationRequest& request,
                                                 TPivotProgress* progress);
};

} // namespace orv::pivot

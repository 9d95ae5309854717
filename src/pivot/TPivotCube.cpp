#include "pivot/TPivotCube.h"

#include "pivot/PivotRawCells.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace orv::pivot {

namespace {

template <class T> std::size_t Bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

} // namespace

void TPivotCellColumns::Configure(const std::vector<TPivotDataSlot>& slots) {
    rows.clear();
    fields.assign(slots.size(), {});
    // Arrays of parts that no summary reads stay empty.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        auto& field = fields[i];
        const auto& slot = slots[i];
        field.hasCount = slot.hasNulls;
        field.hasSum = slot.numeric && (slot.parts & papSum);
        field.hasSumSq = slot.numeric && (slot.parts & papSumSq);
        field.hasMinMax = slot.numeric && (slot.parts & papMinMax);
    }
}

void TPivotCellColumns::Resize(std::size_t size) {
    rows.resize(size, 0);
    for (auto& field : fields) {
        if (field.hasCount)
            field.count.resize(size, 0);
        if (field.hasSum)
            field.sum.resize(size, 0);
        if (field.hasSumSq)
            field.sumSq.resize(size, 0);
        if (field.hasMinMax) {
            field.min.resize(size, std::numeric_limits<double>::infinity());
            field.max.resize(size, -std::numeric_limits<double>::infinity());
        }
    }
}

void TPivotCellColumns::MergeRaw(std::size_t target, const TPivotRawCells& raw, std::size_t from) {
    const double* cell = raw.Cell(from);
    rows[target] += static_cast<std::uint32_t>(cell[0]);
    const auto& offsets = raw.Offsets();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        auto& t = fields[f];
        const auto& o = offsets[f];
        if (t.hasCount)
            t.count[target] += static_cast<std::uint32_t>(cell[o.count]);
        if (t.hasSum)
            t.sum[target] += cell[o.sum];
        if (t.hasSumSq)
            t.sumSq[target] += cell[o.sumSq];
        if (t.hasMinMax) {
            t.min[target] = std::min(t.min[target], cell[o.min]);
            t.max[target] = std::max(t.max[target], cell[o.max]);
        }
    }
}

void TPivotCellColumns::CopyFromRaw(const TPivotRawCells& raw,
                                    const std::vector<std::uint32_t>& from,
                                    const std::vector<std::uint32_t>& to) {
    // Each raw cell is read once and spread over the arrays.
    std::vector<std::pair<std::uint32_t*, std::size_t>> counts{{rows.data(), 0}};
    std::vector<std::pair<double*, std::size_t>> numbers;
    const auto& offsets = raw.Offsets();
    for (std::size_t f = 0; f < fields.size(); ++f) {
        auto& t = fields[f];
        const auto& o = offsets[f];
        auto at = [](int offset) { return static_cast<std::size_t>(offset); };
        if (t.hasCount)
            counts.emplace_back(t.count.data(), at(o.count));
        if (t.hasSum)
            numbers.emplace_back(t.sum.data(), at(o.sum));
        if (t.hasSumSq)
            numbers.emplace_back(t.sumSq.data(), at(o.sumSq));
        if (t.hasMinMax) {
            numbers.emplace_back(t.min.data(), at(o.min));
            numbers.emplace_back(t.max.data(), at(o.max));
        }
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        const double* cell = raw.Cell(from[i]);
        const std::uint32_t target = to[i];
        for (const auto& [array, offset] : counts)
            array[target] = static_cast<std::uint32_t>(cell[offset]);
        for (const auto& [array, offset] : numbers)
            array[target] = cell[offset];
    }
}

namespace {

// Applies an operation to each kept array of two cell sets alike; `minMax` gets min and max.
template <class Sum, class MinMax>
void ForEachArray(TPivotCellColumns& target, const TPivotCellColumns& source, Sum&& sum,
                  MinMax&& minMax) {
    sum(target.rows, source.rows);
    for (std::size_t f = 0; f < target.fields.size(); ++f) {
        auto& t = target.fields[f];
        const auto& s = source.fields[f];
        if (t.hasCount)
            sum(t.count, s.count);
        if (t.hasSum)
            sum(t.sum, s.sum);
        if (t.hasSumSq)
            sum(t.sumSq, s.sumSq);
        if (t.hasMinMax)
            minMax(t.min, s.min, t.max, s.max);
    }
}

} // namespace

void TPivotCellColumns::RollUpColumns(std::size_t firstRow, std::size_t endRow,
                                      std::size_t columnNodes, const std::uint32_t* parent) {
    // Rows a block at a time, each column across the block: the additions into one total
    // then belong to different rows and do not wait for each other.
    constexpr std::size_t BlockRows = 256;
    auto roll = [&](auto& array, auto&& combine) {
        auto* cells = array.data();
        for (std::size_t block = firstRow; block < endRow; block += BlockRows) {
            const std::size_t blockEnd = std::min(endRow, block + BlockRows);
            for (std::size_t c = columnNodes; c-- > 1;) {
                const std::size_t p = parent[c];
                for (std::size_t r = block; r < blockEnd; ++r)
                    cells[r * columnNodes + p] =
                        combine(cells[r * columnNodes + p], cells[r * columnNodes + c]);
            }
        }
    };
    ForEachArray(
        *this, *this, [&](auto& t, const auto&) { roll(t, [](auto a, auto b) { return a + b; }); },
        [&](auto& tMin, const auto&, auto& tMax, const auto&) {
            roll(tMin, [](double a, double b) { return std::min(a, b); });
            roll(tMax, [](double a, double b) { return std::max(a, b); });
        });
}

void TPivotCellColumns::RollUpRows(std::size_t rowNodes, std::size_t columnNodes,
                                   const std::uint32_t* parent) {
    auto roll = [&](auto& array, auto&& combine) {
        for (std::size_t r = rowNodes; r-- > 1;) {
            auto* __restrict target = array.data() + parent[r] * columnNodes;
            const auto* __restrict from = array.data() + r * columnNodes;
            for (std::size_t c = 0; c < columnNodes; ++c)
                target[c] = combine(target[c], from[c]);
        }
    };
    ForEachArray(
        *this, *this, [&](auto& t, const auto&) { roll(t, [](auto a, auto b) { return a + b; }); },
        [&](auto& tMin, const auto&, auto& tMax, const auto&) {
            roll(tMin, [](double a, double b) { return std::min(a, b); });
            roll(tMax, [](double a, double b) { return std::max(a, b); });
        });
}

TPivotAccumulator TPivotCellColumns::Accumulator(std::size_t cell, std::size_t field) const {
    const auto& f = fields[field];
    TPivotAccumulator acc;
    acc.count = f.hasCount ? f.count[cell] : rows[cell];
    if (f.hasSum)
        acc.sum = f.sum[cell];
    if (f.hasSumSq)
        acc.sumSq = f.sumSq[cell];
    if (f.hasMinMax) {
        acc.min = f.min[cell];
        acc.max = f.max[cell];
    }
    return acc;
}

std::size_t TPivotCellColumns::MemoryBytes() const {
    std::size_t bytes = Bytes(rows);
    for (const auto& f : fields)
        bytes += Bytes(f.count) + Bytes(f.sum) + Bytes(f.sumSq) + Bytes(f.min) + Bytes(f.max);
    return bytes;
}

std::size_t TPivotAxisTree::MemoryBytes() const {
    return Bytes(parent) + Bytes(valueId) + Bytes(level) + Bytes(firstChild) + Bytes(childCount) +
           Bytes(levelStart);
}

std::optional<std::size_t> TPivotCube::CellIndex(std::uint32_t rowNode,
                                                 std::uint32_t columnNode) const {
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
    if (cells_.rows[cell] == 0)
        return std::nullopt;
    return cell;
}

TPivotAccumulator TPivotCube::Accumulator(std::uint32_t rowNode, std::uint32_t columnNode,
                                          std::size_t slot) const {
    const auto cell = CellIndex(rowNode, columnNode);
    return cell ? cells_.Accumulator(*cell, slot) : TPivotAccumulator{};
}

std::size_t TPivotCube::MemoryBytes() const {
    return rows.MemoryBytes() + columns.MemoryBytes() + cells_.MemoryBytes() +
           (dense_ ? 0 : sparseIndex_.MemoryBytes());
}

} // namespace orv::pivot

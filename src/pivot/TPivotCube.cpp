#include "pivot/TPivotCube.h"

#include <algorithm>
#include <limits>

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

void TPivotCellColumns::Merge(std::size_t target, const TPivotCellColumns& source,
                              std::size_t from) {
    rows[target] += source.rows[from];
    for (std::size_t f = 0; f < fields.size(); ++f) {
        auto& t = fields[f];
        const auto& s = source.fields[f];
        if (t.hasCount)
            t.count[target] += s.count[from];
        if (t.hasSum)
            t.sum[target] += s.sum[from];
        if (t.hasSumSq)
            t.sumSq[target] += s.sumSq[from];
        if (t.hasMinMax) {
            t.min[target] = std::min(t.min[target], s.min[from]);
            t.max[target] = std::max(t.max[target], s.max[from]);
        }
    }
}

void TPivotCellColumns::MergeAll(const TPivotCellColumns& source) {
    const std::size_t n = rows.size();
    auto add = [n](auto& target, const auto& from) {
        for (std::size_t i = 0; i < n && !target.empty(); ++i)
            target[i] += from[i];
    };
    add(rows, source.rows);
    for (std::size_t f = 0; f < fields.size(); ++f) {
        auto& t = fields[f];
        const auto& s = source.fields[f];
        add(t.count, s.count);
        add(t.sum, s.sum);
        add(t.sumSq, s.sumSq);
        for (std::size_t i = 0; i < n && !t.min.empty(); ++i) {
            t.min[i] = std::min(t.min[i], s.min[i]);
            t.max[i] = std::max(t.max[i], s.max[i]);
        }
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

void TPivotCellColumns::CopyCells(const TPivotCellColumns& source,
                                  const std::vector<std::uint32_t>& from,
                                  const std::vector<std::uint32_t>& to) {
    const std::size_t n = from.size();
    auto copy = [&](auto& t, const auto& s) {
        for (std::size_t i = 0; i < n; ++i)
            t[to[i]] = s[from[i]];
    };
    ForEachArray(*this, source, copy,
                 [&](auto& tMin, const auto& sMin, auto& tMax, const auto& sMax) {
                     copy(tMin, sMin);
                     copy(tMax, sMax);
                 });
}

void TPivotCellColumns::AddRange(std::size_t target, std::size_t from, std::size_t count) {
    auto add = [&](auto& t, const auto&) {
        auto* out = t.data() + target;
        const auto* in = t.data() + from;
        for (std::size_t i = 0; i < count; ++i)
            out[i] += in[i];
    };
    ForEachArray(*this, *this, add, [&](auto& tMin, const auto&, auto& tMax, const auto&) {
        for (std::size_t i = 0; i < count; ++i) {
            tMin[target + i] = std::min(tMin[target + i], tMin[from + i]);
            tMax[target + i] = std::max(tMax[target + i], tMax[from + i]);
        }
    });
}

void TPivotCellColumns::RollUp(std::size_t base, const std::uint32_t* parent, std::size_t count) {
    auto add = [&](auto& t, const auto&) {
        auto* cells = t.data() + base;
        for (std::size_t c = count; c-- > 1;)
            cells[parent[c]] += cells[c];
    };
    ForEachArray(*this, *this, add, [&](auto& tMin, const auto&, auto& tMax, const auto&) {
        for (std::size_t c = count; c-- > 1;) {
            tMin[base + parent[c]] = std::min(tMin[base + parent[c]], tMin[base + c]);
            tMax[base + parent[c]] = std::max(tMax[base + parent[c]], tMax[base + c]);
        }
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

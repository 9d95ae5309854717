#include "pivot/TPivotCube.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace orv::pivot {

namespace {

template <class T> std::size_t Bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

} // namespace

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
    if (cells_.Rows(cell) == 0)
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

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

std::size_t TPivotCube::MemoryBytes() const {
    return rows.MemoryBytes() + columns.MemoryBytes() + cells_.MemoryBytes() +
           (dense_ ? 0 : sparseIndex_.MemoryBytes());
}

} // namespace orv::pivot

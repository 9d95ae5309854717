/*
 * Measures memory and magnitudes: the largest absolute stored number of a numeric column (0 for
 * coded columns or no rows), and the bytes held by an axis tree or a cube.
 */
#include "pivot/TPivotCube.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace orv::pivot {

namespace {

// Counts capacity rather than size, so reserved but unused room is counted as held memory.
template <class T> std::size_t Bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

template <class T>
double LargestMagnitude(const TPivotColumn& column, const T* values, std::size_t rowCount) {
    double largest = 0;
    // Without a null bitmap every row is read, with no per-row null test.
    if (column.nullBits.empty()) {
        for (std::size_t row = 0; row < rowCount; ++row) {
            const double magnitude = std::fabs(static_cast<double>(values[row]));
            largest = magnitude > largest ? magnitude : largest;
        }
        return largest;
    }
    // The values of null rows may hold anything.
    for (std::size_t row = 0; row < rowCount; ++row)
        if (!column.IsNull(row))
            largest = std::max(largest, std::fabs(static_cast<double>(values[row])));
    return largest;
}

} // namespace

// Reads the first rowCount stored numbers, not divided by the column's divisor; for example,
// stored values -7 and 3 give 7.
double StoredMagnitude(const TPivotColumn& column, std::size_t rowCount) {
    switch (column.storage) {
    case TPivotStorage::pstInt32:
        return LargestMagnitude(column, column.int32Values.data(), rowCount);
    case TPivotStorage::pstInt64:
        return LargestMagnitude(column, column.int64Values.data(), rowCount);
    case TPivotStorage::pstDouble:
        return LargestMagnitude(column, column.doubleValues.data(), rowCount);
    case TPivotStorage::pstUInt8:
        return LargestMagnitude(column, column.uint8Values.data(), rowCount);
    case TPivotStorage::pstCodes:
        break;
    }
    return 0;
}

std::size_t TPivotAxisTree::MemoryBytes() const {
    return Bytes(parent) + Bytes(valueId) + Bytes(level) + Bytes(firstChild) + Bytes(childCount) +
           Bytes(levelStart);
}

std::size_t TPivotCube::MemoryBytes() const {
    // The sparse index counts only when the cube is not dense; a dense cube addresses its cells by
    // row node times column nodes plus column node.
    return rows.MemoryBytes() + columns.MemoryBytes() + cells_.MemoryBytes() +
           (dense_ ? 0 : sparseIndex_.MemoryBytes());
}

} // namespace orv::pivot

/*
 * Builds small in-memory column tables for pivot tests and hands them out as a TPivotSource. Each
 * Add call appends one column through NewColumn, fills the storage vector for that column's
 * storage kind with one entry per row, and marks null rows in a bitmap of 64 rows per word. Source
 * then makes one TPivotColumn per column, in the order the columns were added.
 */
#include "PivotTestTable.h"

#include <algorithm>
#include <cassert>

namespace orv::pivot::test {

TTestTable::TColumn& TTestTable::NewColumn(std::string name, TPivotValueKind kind,
                                           TPivotStorage storage, std::size_t rows) {
    // Every column must have as many rows as the first one, and the first column alone sets
    // rowCount_.
    assert(columns_.empty() || rows == rowCount_);
    rowCount_ = rows;
    // The six vectors start empty and the scale starts at zero. The returned reference is good
    // only until the next push_back into columns_.
    columns_.push_back({std::move(name), kind, storage, {}, {}, {}, {}, {}, {}, 0});
    return columns_.back();
}

void TTestTable::SetNull(TColumn& column, std::size_t row) {
    // Row r lives in word r / 64, bit r % 64, so row 70 is word 1, bit 6. The caller must have
    // sized nullBits first.
    column.nullBits[row / 64] |= std::uint64_t{1} << (row % 64);
}

void TTestTable::AddText(std::string name, const std::vector<TText>& values) {
    auto& column = NewColumn(std::move(name), TPivotValueKind::pvkText, TPivotStorage::pstCodes,
                             values.size());
    // One word per started group of 64 rows: 7 rows give 1 word, 65 rows give 2, and no rows give
    // none.
    column.nullBits.assign((values.size() + 63) / 64, 0);
    for (std::size_t row = 0; row < values.size(); ++row) {
        if (!values[row]) {
            column.codes.push_back(0xdeadbeef); // null rows may hold any code
            SetNull(column, row);
            continue;
        }
        // Codes follow first appearance, so North, North, South gives the dictionary [North,
        // South] and the codes 0, 0, 1.
        auto it = std::find(column.dictionary.begin(), column.dictionary.end(), *values[row]);
        if (it == column.dictionary.end())
            it = column.dictionary.insert(column.dictionary.end(), *values[row]);
        column.codes.push_back(static_cast<std::uint32_t>(it - column.dictionary.begin()));
    }
}

void TTestTable::AddInt(std::string name, const std::vector<TInt>& values, TPivotValueKind kind) {
    auto& column = NewColumn(std::move(name), kind, TPivotStorage::pstInt32, values.size());
    column.nullBits.assign((values.size() + 63) / 64, 0);
    for (std::size_t row = 0; row < values.size(); ++row) {
        // A null row still gets an entry, so int32s keeps exactly one value per row, aligned with
        // the row index.
        column.int32s.push_back(values[row] ? static_cast<std::int32_t>(*values[row]) : -77777);
        if (!values[row])
            SetNull(column, row);
    }
}

void TTestTable::AddInt64(std::string name, const std::vector<TInt>& values) {
    auto& column = NewColumn(std::move(name), TPivotValueKind::pvkLargeInt, TPivotStorage::pstInt64,
                             values.size());
    column.nullBits.assign((values.size() + 63) / 64, 0);
    for (std::size_t row = 0; row < values.size(); ++row) {
        column.int64s.push_back(values[row] ? *values[row] : 0);
        if (!values[row])
            SetNull(column, row);
    }
}

void TTestTable::AddDecimal(std::string name, const std::vector<std::int64_t>& mantissas,
                            int scale) {
    auto& column = NewColumn(std::move(name), TPivotValueKind::pvkFloat, TPivotStorage::pstInt64,
                             mantissas.size());
    // The mantissas are taken whole and no bitmap is built, so a decimal column has no nulls. With
    // scale 2, the mantissa 12345 stands for 123.45.
    column.int64s = mantissas;
    column.decimalScale = scale;
}

void TTestTable::AddReal(std::string name, const std::vector<TReal>& values) {
    auto& column = NewColumn(std::move(name), TPivotValueKind::pvkFloat, TPivotStorage::pstDouble,
                             values.size());
    column.nullBits.assign((values.size() + 63) / 64, 0);
    for (std::size_t row = 0; row < values.size(); ++row) {
        column.doubles.push_back(values[row] ? *values[row] : 1e300);
        if (!values[row])
            SetNull(column, row);
    }
}

TPivotSource TTestTable::Source() const {
    TPivotSource source;
    source.rowCount = rowCount_;
    for (const auto& column : columns_) {
        TPivotColumn view;
        view.name = column.name;
        view.kind = column.kind;
        view.storage = column.storage;
        view.codes = column.codes;
        view.int32Values = column.int32s;
        view.int64Values = column.int64s;
        view.doubleValues = column.doubles;
        view.decimalScale = column.decimalScale;
        // Like the table adapter, a column without nulls comes without a bitmap.
        if (std::any_of(column.nullBits.begin(), column.nullBits.end(),
                        [](std::uint64_t word) { return word != 0; }))
            view.nullBits = column.nullBits;
        view.dictionarySize = column.dictionary.size();
        // The lambda keeps the address of the dictionary inside columns_, so it depends on
        // columns_ not moving its elements afterwards. A code passed to it must be below
        // dictionarySize.
        const auto* dictionary = &column.dictionary;
        view.dictionaryEntry = [dictionary](std::uint32_t code) -> std::string_view {
            return (*dictionary)[code];
        };
        source.columns.push_back(std::move(view));
    }
    return source;
}

} // namespace orv::pivot::test

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The column access the pivot engine reads: read-only views over the columns of a table,
// in record order. The engine never copies rows; the views must stay valid (and the table
// unchanged) while an engine computes over them.
namespace orv::pivot {

// How a column's values are stored.
enum class TPivotStorage : std::uint8_t {
    pstCodes, // uint32 dictionary codes plus the dictionary (text)
    pstInt32,
    pstInt64,
    pstDouble,
    pstUInt8, // booleans, 0 or 1
};

// What a column's values mean, for labelling groups and choosing default formats.
enum class TPivotValueKind : std::uint8_t {
    pvkText,
    pvkInteger, // 16/32-bit integers and auto-increment
    pvkLargeInt,
    pvkFloat, // floating point, currency, BCD
    pvkBoolean,
    pvkDate,     // whole days, see TPivotColumn::FormatValue
    pvkTime,     // fraction of a day
    pvkDateTime, // days and fraction of a day
};

struct TPivotColumn {
    std::string name;
    TPivotValueKind kind = TPivotValueKind::pvkText;
    TPivotStorage storage = TPivotStorage::pstCodes;

    // Exactly the span that matches `storage` is filled; its size is the row count.
    std::span<const std::uint32_t> codes;
    std::span<const std::int32_t> int32Values;
    std::span<const std::int64_t> int64Values;
    std::span<const double> doubleValues;
    std::span<const std::uint8_t> uint8Values;
    // Int64 columns holding decimal mantissas: the value is the stored number / 10^scale.
    int decimalScale = 0;

    // Text columns: number of dictionary entries and the entry of a code (UTF-8). Codes
    // of null rows may hold anything.
    std::size_t dictionarySize = 0;
    std::function<std::string_view(std::uint32_t)> dictionaryEntry;
    // Optional: the code of a text if the dictionary holds it. Without it the engine keeps
    // an index of the dictionary of its own.
    std::function<bool(std::string_view, std::uint32_t&)> findCode;

    // Null flags, one bit per row (bit i%64 of word i/64). Empty: no nulls.
    std::span<const std::uint64_t> nullBits;
    bool nullBitMeansNull = true; // false when the bitmap marks the rows that hold a value

    // Text of a non-text value for group headers; when empty the engine writes integers
    // plainly, floats in general form, booleans as "True"/"False", and dates and times as
    // days since 1899-12-30 in ISO form.
    std::function<std::string(double)> formatValue;

    bool IsNull(std::size_t row) const {
        if (nullBits.empty())
            return false;
        const bool bit = (nullBits[row >> 6] >> (row & 63)) & 1u;
        return bit == nullBitMeansNull;
    }
    // Factor from the stored number to the value (1 except for decimal mantissas).
    double ValueFactor() const {
        double factor = 1;
        for (int i = 0; i < decimalScale; ++i)
            factor /= 10;
        return factor;
    }
    // The stored number divided by this is the value: 10^scale, exact for the scales of
    // fixed-point columns, so that one division gives the nearest double to the value.
    double ValueDivisor() const {
        double divisor = 1;
        for (int i = 0; i < decimalScale; ++i)
            divisor *= 10;
        return divisor;
    }
    // The number as stored (a mantissa for fixed-point columns).
    double StoredNumberAt(std::size_t row) const {
        switch (storage) {
        case TPivotStorage::pstInt32:
            return int32Values[row];
        case TPivotStorage::pstInt64:
            return static_cast<double>(int64Values[row]);
        case TPivotStorage::pstDouble:
            return doubleValues[row];
        case TPivotStorage::pstUInt8:
            return uint8Values[row];
        case TPivotStorage::pstCodes:
            break;
        }
        return 0;
    }
};

struct TPivotSource {
    std::size_t rowCount = 0;
    std::vector<TPivotColumn> columns;

    // Index of the column with that name (exact match), or -1.
    int FindColumn(std::string_view name) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
};

} // namespace orv::pivot

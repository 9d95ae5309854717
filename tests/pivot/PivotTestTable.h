#pragma once

#include "pivot/TPivotSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::pivot::test {

// A small column table owned by the test, viewed as a TPivotSource. Text dictionaries keep
// first-seen order, so group order never comes from the dictionary by accident; null rows
// hold junk values, which the engine must never read as values.
class TTestTable {
public:
    using TText = std::optional<std::string>;
    using TInt = std::optional<std::int64_t>;
    using TReal = std::optional<double>;

    void AddText(std::string name, const std::vector<TText>& values);
    void AddInt(std::string name, const std::vector<TInt>& values,
                TPivotValueKind kind = TPivotValueKind::pvkInteger);
    void AddInt64(std::string name, const std::vector<TInt>& values);
    // Fixed-point numbers: each value is its mantissa / 10^scale (the storage of NUMERIC).
    void AddDecimal(std::string name, const std::vector<std::int64_t>& mantissas, int scale);
    void AddReal(std::string name, const std::vector<TReal>& values);

    std::size_t RowCount() const { return rowCount_; }
    // Views stay valid while the table lives and no column is added.
    TPivotSource Source() const;

private:
    struct TColumn {
        std::string name;
        TPivotValueKind kind;
        TPivotStorage storage;
        std::vector<std::uint32_t> codes;
        std::vector<std::string> dictionary;
        std::vector<std::int32_t> int32s;
        std::vector<std::int64_t> int64s;
        std::vector<double> doubles;
        std::vector<std::uint64_t> nullBits;
        int decimalScale = 0;
    };
    TColumn& NewColumn(std::string name, TPivotValueKind kind, TPivotStorage storage,
                       std::size_t rows);
    static void SetNull(TColumn& column, std::size_t row);

    std::size_t rowCount_ = 0;
    std::vector<TColumn> columns_;
};

} // namespace orv::pivot::test

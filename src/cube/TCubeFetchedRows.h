#pragma once

#include "memtable/TmtbFieldDefs.h"
#include "memtable/TmtbValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv::cube {

// The rows one source database returned, held column by column until they are all there:
// a database that fails part-way through its rows adds none of them, and a refreshed
// database loses its old rows only once the new ones have all arrived.
//
// Columns carry the cube column definition of their result column (CubeFieldDefOf) and
// hold values in the physical form of that type (see memtable/TmtbColumnView.h): integers,
// dates, times, date-times and decimal mantissas as Int, Float as Double, Boolean as Bool,
// text and bytes as Text. Rows are kept in the order the query returned them.
//
// A plain value: filled by one thread, then handed over whole to another.
class TCubeFetchedRows {
public:
    TCubeFetchedRows() = default;
    explicit TCubeFetchedRows(memtable::TmtbFieldDefs columns);

    const memtable::TmtbFieldDefs& Columns() const { return m_columns; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Index of the column with that name (letter case ignored, as fields are found), or -1.
    int FindColumn(std::string_view name) const;
    std::size_t RowCount() const { return m_rowCount; }

    // --- filling: every row gives each column exactly one value, in column order --------
    void Reserve(std::size_t rows);
    void AppendNull();
    void AppendInt(std::int64_t value);
    void AppendDouble(double value);
    void AppendBool(bool value);
    void AppendText(std::string_view text);
    void EndRow();

    // --- reading ---------------------------------------------------------------------
    bool IsNull(int column, std::size_t row) const;
    std::int64_t Int(int column, std::size_t row) const;
    double Double(int column, std::size_t row) const;
    bool Bool(int column, std::size_t row) const;
    std::string_view Text(int column, std::size_t row) const;
    // Text columns hold each different text once: the code of a row's text, the number of
    // different texts and the text of a code (codes count from 0 in order of appearance).
    std::uint32_t TextCode(int column, std::size_t row) const;
    std::size_t DistinctTextCount(int column) const;
    std::string_view DistinctText(int column, std::uint32_t code) const;
    // The value in the physical form of the column's type (null as monostate).
    memtable::TmtbVariant PhysicalValue(int column, std::size_t row) const;

    // Bytes held, for progress texts and measurements.
    std::size_t MemoryBytes() const;

private:
    struct TTextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct TColumnData {
        std::vector<std::uint8_t> nulls;      // 1 = null
        std::vector<std::int64_t> ints;       // Int columns
        std::vector<double> doubles;          // Double columns
        std::vector<std::uint8_t> bools;      // Bool columns
        std::vector<std::uint32_t> textCodes; // Text columns: a code per row (0 when null)
        std::vector<std::string> texts;       // ... the different texts
        std::unordered_map<std::string, std::uint32_t, TTextHash, std::equal_to<>> codeOf;
    };
    TColumnData& Next();

    memtable::TmtbFieldDefs m_columns;
    std::vector<TColumnData> m_data;
    std::size_t m_rowCount = 0;
    int m_column = 0;
};

} // namespace orv::cube

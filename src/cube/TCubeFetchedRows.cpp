/*
 * Holds the rows fetched from one database column by column. Each column keeps a null flag per row
 * plus the single typed vector that the physical kind of its type selects, and text columns store
 * each different text once with a code per row. Filling goes through the cursor m_column: each
 * Append call writes into the current column and moves it on, and EndRow checks that every column
 * got its value before it counts the row. Readers then index by column and row, PhysicalValue
 * picks the reader by the column's kind, and MemoryBytes adds up capacities.
 */
#include "cube/TCubeFetchedRows.h"

#include <cassert>

namespace orv::cube {

using memtable::TmtbPhysicalKind;

TCubeFetchedRows::TCubeFetchedRows(memtable::TmtbFieldDefs columns)
    : m_columns(std::move(columns)), m_data(m_columns.size()) {}

int TCubeFetchedRows::FindColumn(std::string_view name) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (memtable::EqualsNoCase(m_columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

void TCubeFetchedRows::Reserve(std::size_t rows) {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        TColumnData& data = m_data[i];
        data.nulls.reserve(rows);
        // Only the vector that matches the column's physical kind is reserved; every kind other
        // than text, double and bool shares ints, the same split that AppendNull and PhysicalValue
        // use.
        switch (memtable::PhysicalKindOf(m_columns[i].type)) {
        case TmtbPhysicalKind::pkText:
            data.textCodes.reserve(rows);
            break;
        case TmtbPhysicalKind::pkDouble:
            data.doubles.reserve(rows);
            break;
        case TmtbPhysicalKind::pkBool:
            data.bools.reserve(rows);
            break;
        default:
            data.ints.reserve(rows);
            break;
        }
    }
}

TCubeFetchedRows::TColumnData& TCubeFetchedRows::Next() {
    assert(m_column < ColumnCount());
    // Hands out the current column and advances the cursor; the assert catches a row that receives
    // more values than there are columns before EndRow.
    return m_data[static_cast<std::size_t>(m_column++)];
}

void TCubeFetchedRows::AppendNull() {
    // The index is taken before Next advances the cursor, so the kind looked up below is that of
    // the column being written.
    const int column = m_column;
    TColumnData& data = Next();
    // A null still pushes a zero placeholder into the typed vector, so every vector of a column
    // stays aligned with the row index.
    data.nulls.push_back(1);
    switch (memtable::PhysicalKindOf(m_columns[static_cast<std::size_t>(column)].type)) {
    case TmtbPhysicalKind::pkText:
        data.textCodes.push_back(0);
        break;
    case TmtbPhysicalKind::pkDouble:
        data.doubles.push_back(0);
        break;
    case TmtbPhysicalKind::pkBool:
        data.bools.push_back(0);
        break;
    default:
        data.ints.push_back(0);
        break;
    }
}

void TCubeFetchedRows::AppendInt(std::int64_t value) {
    TColumnData& data = Next();
    data.nulls.push_back(0);
    data.ints.push_back(value);
}

void TCubeFetchedRows::AppendDouble(double value) {
    TColumnData& data = Next();
    data.nulls.push_back(0);
    data.doubles.push_back(value);
}

void TCubeFetchedRows::AppendBool(bool value) {
    TColumnData& data = Next();
    data.nulls.push_back(0);
    data.bools.push_back(value ? 1 : 0);
}

void TCubeFetchedRows::AppendText(std::string_view text) {
    TColumnData& data = Next();
    data.nulls.push_back(0);
    // Hashed here, on the fetching thread, so that putting the rows into the table later
    // looks each different text up only once.
    auto found = data.codeOf.find(text);
    if (found == data.codeOf.end()) {
        // Codes follow first appearance: the texts "a", "b", "a" get codes 0, 1, 0, and texts ends
        // up holding "a", "b".
        const auto code = static_cast<std::uint32_t>(data.texts.size());
        data.texts.emplace_back(text);
        // The map key is a copy of the stored text; the find above takes a string_view without
        // building a std::string because TTextHash and std::equal_to<> are transparent.
        found = data.codeOf.emplace(data.texts.back(), code).first;
    }
    data.textCodes.push_back(found->second);
}

void TCubeFetchedRows::EndRow() {
    // Every column must have received exactly one value for this row before the cursor goes back
    // to column 0.
    assert(m_column == ColumnCount());
    m_column = 0;
    ++m_rowCount;
}

bool TCubeFetchedRows::IsNull(int column, std::size_t row) const {
    return m_data[static_cast<std::size_t>(column)].nulls[row] != 0;
}

std::int64_t TCubeFetchedRows::Int(int column, std::size_t row) const {
    return m_data[static_cast<std::size_t>(column)].ints[row];
}

double TCubeFetchedRows::Double(int column, std::size_t row) const {
    return m_data[static_cast<std::size_t>(column)].doubles[row];
}

bool TCubeFetchedRows::Bool(int column, std::size_t row) const {
    return m_data[static_cast<std::size_t>(column)].bools[row] != 0;
}

std::string_view TCubeFetchedRows::Text(int column, std::size_t row) const {
    const TColumnData& data = m_data[static_cast<std::size_t>(column)];
    // A null row holds code 0, which may belong to a real text, so the null flag decides and an
    // empty view is returned.
    if (data.nulls[row])
        return {};
    return data.texts[data.textCodes[row]];
}

std::uint32_t TCubeFetchedRows::TextCode(int column, std::size_t row) const {
    return m_data[static_cast<std::size_t>(column)].textCodes[row];
}

std::size_t TCubeFetchedRows::DistinctTextCount(int column) const {
    return m_data[static_cast<std::size_t>(column)].texts.size();
}

std::string_view TCubeFetchedRows::DistinctText(int column, std::uint32_t code) const {
    return m_data[static_cast<std::size_t>(column)].texts[code];
}

memtable::TmtbVariant TCubeFetchedRows::PhysicalValue(int column, std::size_t row) const {
    // Null comes back as a default-constructed variant; text is returned as an owned std::string
    // rather than a view.
    if (IsNull(column, row))
        return {};
    switch (memtable::PhysicalKindOf(m_columns[static_cast<std::size_t>(column)].type)) {
    case TmtbPhysicalKind::pkText:
        return std::string(Text(column, row));
    case TmtbPhysicalKind::pkDouble:
        return Double(column, row);
    case TmtbPhysicalKind::pkBool:
        return Bool(column, row);
    default:
        return Int(column, row);
    }
}

std::size_t TCubeFetchedRows::MemoryBytes() const {
    std::size_t bytes = 0;
    for (const TColumnData& data : m_data) {
        // nulls and bools count one byte per element, and each different text adds its string
        // object, its buffer capacity and two pointers; codeOf's keys are not counted separately.
        bytes += data.nulls.capacity() + data.ints.capacity() * sizeof(std::int64_t) +
                 data.doubles.capacity() * sizeof(double) + data.bools.capacity() +
                 data.textCodes.capacity() * sizeof(std::uint32_t);
        for (const std::string& text : data.texts)
            bytes += sizeof(std::string) + text.capacity() + 2 * sizeof(void*);
    }
    return bytes;
}

} // namespace orv::cube

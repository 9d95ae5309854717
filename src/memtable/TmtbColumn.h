#pragma once

#include "memtable/TmtbColumnView.h"
#include "memtable/TmtbDictionary.h"
#include "memtable/TmtbTypes.h"
#include "memtable/TmtbValue.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace orv::memtable {

// One field's values in storage order: a typed vector (or dictionary codes) and a null
// bitmap. Values move in and out in their physical form: std::string for text and bytes,
// int64_t for every integer kind (dates as days, times and date-times as milliseconds,
// decimals as mantissas), double, bool; std::monostate is null.
class TmtbColumn {
public:
    TmtbColumn(TmtbFieldType type, int size);

    TmtbFieldType Type() const { return m_type; }
    TmtbPhysicalKind Kind() const { return m_kind; }
    size_t Rows() const { return m_rows; }

    void Reserve(size_t rows);
    void ShrinkToFit();
    void Clear();

    void Append(const TmtbVariant& physical);
    void Set(size_t row, const TmtbVariant& physical);
    TmtbVariant Get(size_t row) const;
    bool IsNull(size_t row) const { return (m_nulls[row >> 6] >> (row & 63)) & 1u; }

    // Fast appends for bulk loading; the value must suit the column's kind.
    void AppendNull();
    void AppendText(std::string_view text) { PushRow().codes.push_back(m_dictionary.Intern(text)); }
    void AppendCode(uint32_t code) { PushRow().codes.push_back(code); }
    void AppendInt(int64_t v);
    void AppendDouble(double v) { PushRow().doubles.push_back(v); }
    void AppendBool(bool v) { PushRow().bools.push_back(v ? 1 : 0); }

    // Raw reads without building a variant.
    std::string_view TextAt(size_t row) const { return m_dictionary.Text(m_codes[row]); }
    int64_t IntAt(size_t row) const {
        return m_kind == TmtbPhysicalKind::pkInt32 ? m_int32s[row] : m_int64s[row];
    }
    double DoubleAt(size_t row) const { return m_doubles[row]; }
    bool BoolAt(size_t row) const { return m_bools[row] != 0; }

    // Bulk filling: rows added zero-valued and not null, then written through the raw
    // pointers (each writer owning a disjoint row range).
    void ExtendRows(size_t count);
    void TruncateRows(size_t rows);
    uint32_t* CodeData() { return m_codes.data(); }
    int32_t* Int32Data() { return m_int32s.data(); }
    int64_t* Int64Data() { return m_int64s.data(); }
    double* DoubleData() { return m_doubles.data(); }
    uint8_t* BoolData() { return m_bools.data(); }
    void SetNull(size_t row) { m_nulls[row >> 6] |= uint64_t(1) << (row & 63); }
    TmtbDictionary& MutableDictionary() { return m_dictionary; }

    // New row i is old row order[i].
    void Gather(const std::vector<uint32_t>& order);
    // Appends all rows of another column of the same type (its texts re-coded).
    void AppendColumn(TmtbColumn&& other);

    TmtbColumnView View() const;
    const TmtbDictionary& Dictionary() const { return m_dictionary; }
    size_t MemoryBytes() const;

private:
    struct TRowSink {
        std::vector<uint32_t>& codes;
        std::vector<int32_t>& int32s;
        std::vector<int64_t>& int64s;
        std::vector<double>& doubles;
        std::vector<uint8_t>& bools;
    };
    TRowSink PushRow() {
        if ((m_rows & 63) == 0)
            m_nulls.push_back(0);
        ++m_rows;
        return {m_codes, m_int32s, m_int64s, m_doubles, m_bools};
    }
    void SetNullBit(size_t row, bool isNull);

    TmtbFieldType m_type;
    TmtbPhysicalKind m_kind;
    int m_scale;
    size_t m_rows = 0;
    std::vector<uint32_t> m_codes;
    std::vector<int32_t> m_int32s;
    std::vector<int64_t> m_int64s;
    std::vector<double> m_doubles;
    std::vector<uint8_t> m_bools;
    std::vector<uint64_t> m_nulls;
    TmtbDictionary m_dictionary;
};

} // namespace orv::memtable

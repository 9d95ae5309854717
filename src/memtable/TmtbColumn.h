#pragma once

#include "memtable/TmtbColumnView.h"
#include "memtable/TmtbDictionary.h"
#include "memtable/TmtbTypes.h"
#include "memtable/TmtbValue.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orv::memtable {

// One field's values in storage order: a typed vector (or dictionary codes) and a null
// bitmap. Values move in and out in their physical form: std::string for text and bytes,
// int64_t for every integer kind (dates as days, times and date-times as milliseconds,
// decimals as mantissas), double, bool; std::monostate is null.
//
// The values and null bitmap may be lent by memory the column does not own (a mapped cache
// file, kept alive by `keeper`): they are read in place, and copied into the column's own
// storage before the first change.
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
    bool IsNull(size_t row) const { return (NullWords()[row >> 6] >> (row & 63)) & 1u; }

    // Fast appends for bulk loading; the value must suit the column's kind.
    void AppendNull();
    void AppendText(std::string_view text) { PushRow().codes.push_back(m_dictionary.Intern(text)); }
    void AppendCode(uint32_t code) { PushRow().codes.push_back(code); }
    void AppendInt(int64_t v);
    void AppendDouble(double v) { PushRow().doubles.push_back(v); }
    void AppendBool(bool v) { PushRow().bools.push_back(v ? 1 : 0); }

    // Raw reads without building a variant.
    std::string_view TextAt(size_t row) const { return m_dictionary.Text(Values(m_codes)[row]); }
    int64_t IntAt(size_t row) const {
        return m_kind == TmtbPhysicalKind::pkInt32 ? Values(m_int32s)[row] : Values(m_int64s)[row];
    }
    double DoubleAt(size_t row) const { return Values(m_doubles)[row]; }
    bool BoolAt(size_t row) const { return Values(m_bools)[row] != 0; }

    // Makes `rows` rows whose values (of the column's kind) and null bitmap lie at the given
    // places, which stay valid while `keeper` lives; replaces the rows there were.
    void Borrow(size_t rows, const void* values, const uint64_t* nullWords,
                std::shared_ptr<const void> keeper);
    bool IsBorrowed() const { return m_keeper != nullptr; }

    // Bulk filling: rows added zero-valued and not null, then written through the raw
    // pointers (each writer owning a disjoint row range).
    void ExtendRows(size_t count);
    void TruncateRows(size_t rows);
    uint32_t* CodeData() { return Owned().m_codes.data(); }
    int32_t* Int32Data() { return Owned().m_int32s.data(); }
    int64_t* Int64Data() { return Owned().m_int64s.data(); }
    double* DoubleData() { return Owned().m_doubles.data(); }
    uint8_t* BoolData() { return Owned().m_bools.data(); }
    void SetNull(size_t row) { Owned().m_nulls[row >> 6] |= uint64_t(1) << (row & 63); }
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
        Owned();
        if ((m_rows & 63) == 0)
            m_nulls.push_back(0);
        ++m_rows;
        return {m_codes, m_int32s, m_int64s, m_doubles, m_bools};
    }
    void SetNullBit(size_t row, bool isNull);
    // The values in place: lent ones while borrowed.
    template <typename T> const T* Values(const std::vector<T>& own) const {
        return m_keeper ? static_cast<const T*>(m_lentValues) : own.data();
    }
    const uint64_t* NullWords() const { return m_keeper ? m_lentNulls : m_nulls.data(); }
    // The column with its values in its own storage (copied there if borrowed).
    TmtbColumn& Owned() {
        if (m_keeper)
            TakeOwnership();
        return *this;
    }
    void TakeOwnership();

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
    std::shared_ptr<const void> m_keeper; // set while the values are borrowed
    const void* m_lentValues = nullptr;
    const uint64_t* m_lentNulls = nullptr;
};

} // namespace orv::memtable

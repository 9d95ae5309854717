#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orv::memtable {

class TnbmtMemTable;

// Appends records straight to an open table's columns, without the cursor: no edit
// buffer, no default expressions, no events, indexes rebuilt once at Finish(). For
// generators and importers that fill large tables. Each record gives every field exactly
// one value, in field order, then calls EndRecord(). Values must suit the field's physical
// kind (see TmtbColumnView.h): Int for integer, date, time, date-time and decimal fields,
// Double for Float and Currency, Bool, Text for text and byte-string fields (cut to the
// field size like any stored text).
class TmtbBulkAppend {
public:
    explicit TmtbBulkAppend(TnbmtMemTable& table);
    ~TmtbBulkAppend();
    TmtbBulkAppend(const TmtbBulkAppend&) = delete;
    TmtbBulkAppend& operator=(const TmtbBulkAppend&) = delete;

    void Reserve(size_t records);
    void Text(std::string_view text);
    // For generators that know their distinct texts up front: the dictionary code of a
    // text of a field (added if new, not cut), and appending a value by that code.
    uint32_t TextCode(int field, std::string_view text);
    void Code(uint32_t code);
    void Int(int64_t value);
    void Double(double value);
    void Bool(bool value);
    void Null();
    void EndRecord();
    // Places the records at the end of the row order and rebuilds the indexes (may raise
    // the duplicate-key error). Called by the destructor if not called before.
    void Finish();
    // Places the records before the first record instead, the last appended first: the
    // order a run of inserts before the current record leaves when it starts on the first
    // record (each new record becomes current). Otherwise as Finish.
    void FinishBeforeFirst();

private:
    void Complete(bool beforeFirst);

    TnbmtMemTable& m_table;
    size_t m_firstRow;
    size_t m_records = 0;
    int m_field = 0;
    bool m_finished = false;
};

} // namespace orv::memtable

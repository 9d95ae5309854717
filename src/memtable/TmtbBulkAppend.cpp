/*
 * Fills an open table by appending each value straight to the next column of its store, with
 * m_field naming the column that receives the next value. The constructor checks the table,
 * disables controls and notes the first storage row the new records will take. Complete runs once
 * only. It counts the new records, links them into the row order, notes their auto-increment
 * values and rebuilds the indexes. It then moves to the first record and enables controls again.
 */
#include "memtable/TmtbBulkAppend.h"

#include "memtable/TmtbCommon.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTable.h"

#include <cassert>

namespace orv::memtable {

TmtbBulkAppend::TmtbBulkAppend(TnbmtMemTable& table) : m_table(table) {
    m_table.CheckBrowse();
    m_table.DisableControls();
    m_firstRow = m_table.m_store->StorageRows();
}

TmtbBulkAppend::~TmtbBulkAppend() {
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; call Finish() to see the duplicate-key error.
    }
}

void TmtbBulkAppend::Reserve(size_t records) {
    for (auto& column : m_table.m_store->Columns())
        column.Reserve(m_firstRow + records);
}

// Text goes in as given when it fits the field size or the field is a blob; anything else passes
// through CutText. A negative size counts as zero.
void TmtbBulkAppend::Text(std::string_view text) {
    const TmtbField& field = m_table.Field(m_field);
    auto& column = m_table.m_store->Columns()[size_t(m_field++)];
    const size_t limit = size_t(std::max(field.Size(), 0));
    if (PhysicalKindOf(field.DataType()) == TmtbPhysicalKind::pkText &&
        (IsBlobType(field.DataType()) || text.size() <= limit))
        column.AppendText(text);
    else
        column.AppendText(convert::CutText(field.DataType(), field.Size(), text));
}

// Does not advance m_field, so it can be called between the values of a record.
uint32_t TmtbBulkAppend::TextCode(int field, std::string_view text) {
    return m_table.m_store->Columns()[size_t(field)].MutableDictionary().Intern(text);
}

void TmtbBulkAppend::Code(uint32_t code) {
    m_table.m_store->Columns()[size_t(m_field++)].AppendCode(code);
}

void TmtbBulkAppend::Int(int64_t value) {
    m_table.m_store->Columns()[size_t(m_field++)].AppendInt(value);
}

void TmtbBulkAppend::Double(double value) {
    m_table.m_store->Columns()[size_t(m_field++)].AppendDouble(value);
}

void TmtbBulkAppend::Bool(bool value) {
    m_table.m_store->Columns()[size_t(m_field++)].AppendBool(value);
}

void TmtbBulkAppend::Null() {
    m_table.m_store->Columns()[size_t(m_field++)].AppendNull();
}

void TmtbBulkAppend::EndRecord() {
    // The field count is checked only in builds with assertions; EndRecord then starts the next
    // record at field 0.
    assert(m_field == m_table.FieldCount());
    m_field = 0;
    ++m_records;
}

void TmtbBulkAppend::Finish() {
    Complete(false);
}

void TmtbBulkAppend::FinishBeforeFirst() {
    Complete(true);
}

void TmtbBulkAppend::Complete(bool beforeFirst) {
    if (m_finished)
        return;
    // Set before any work, so the destructor's call after a failing Finish does nothing.
    m_finished = true;
    TmtbCommon& store = *m_table.m_store;
    store.CountNewRecords(m_records);
    // Inserting each row at position 0 reverses them: rows 10, 11 and 12 end up ordered 12, 11, 10
    // before the old first record.
    if (beforeFirst) {
        // Each at position 0: the gap of the row order stays there, so every step is cheap.
        for (size_t i = 0; i < m_records; ++i)
            store.RowOrder().Insert(0, static_cast<uint32_t>(m_firstRow + i));
    } else {
        store.RowOrder().AppendRange(static_cast<uint32_t>(m_firstRow), m_records);
    }
    if (m_table.m_autoIncField >= 0) {
        const auto& column = store.Columns()[size_t(m_table.m_autoIncField)];
        for (size_t r = m_firstRow; r < m_firstRow + m_records; ++r)
            if (!column.IsNull(r))
                m_table.NoteAutoIncValue(column.IntAt(r));
    }
    // Controls are enabled and the cursor is placed even when the rebuild throws, and the error is
    // then passed on.
    try {
        m_table.RebuildIndexes();
    } catch (...) {
        m_table.First();
        m_table.EnableControls();
        throw;
    }
    m_table.First();
    m_table.EnableControls();
}

} // namespace orv::memtable

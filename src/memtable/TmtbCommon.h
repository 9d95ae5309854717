#pragma once

#include "memtable/TmtbColumn.h"
#include "memtable/TmtbFieldDefs.h"
#include "memtable/TmtbRowOrder.h"

#include <cstdint>
#include <vector>

namespace orv::memtable {

// The record store of a table: one column per field, the deleted-record marks and the
// row-order index. A record is addressed by its storage id (its row in the columns);
// deleted records keep their rows until Settle() compacts them away.
class TmtbCommon {
public:
    explicit TmtbCommon(const TmtbFieldDefs& defs);

    std::vector<TmtbColumn>& Columns() { return m_columns; }
    const std::vector<TmtbColumn>& Columns() const { return m_columns; }
    TmtbRowOrder& RowOrder() { return m_rowOrder; }
    const TmtbRowOrder& RowOrder() const { return m_rowOrder; }

    size_t StorageRows() const { return m_columns.empty() ? 0 : m_columns[0].Rows(); }
    size_t LiveRecords() const { return StorageRows() - m_deletedCount; }
    bool IsDeleted(uint32_t id) const {
        return id < m_deleted.size() * 64 && ((m_deleted[id >> 6] >> (id & 63)) & 1u);
    }

    // Appends a record (physical values, one per column) and returns its storage id.
    // The row order is not touched.
    uint32_t AppendRecord(const std::vector<TmtbVariant>& values);
    void WriteRecord(uint32_t id, const std::vector<TmtbVariant>& values);
    void MarkDeleted(uint32_t id);
    // Counts a new record against the ever-growing unique counter.
    void CountNewRecords(size_t count);

    // Drops deleted rows and puts storage order = row order. Returns false when nothing
    // had to move; otherwise oldToNew maps each old id to its new one (UINT32_MAX for a
    // deleted record).
    bool Settle(std::vector<uint32_t>& oldToNew);
    bool NeedsSettle() const { return m_deletedCount != 0 || !m_rowOrder.IsIdentity(); }

    void Clear();

private:
    std::vector<TmtbColumn> m_columns;
    std::vector<uint64_t> m_deleted;
    size_t m_deletedCount = 0;
    TmtbRowOrder m_rowOrder;
    uint64_t m_uniqueCounter = 0;
};

} // namespace orv::memtable

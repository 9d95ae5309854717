/*
 * Keeps a table's records as parallel columns, with a bitmap of deleted storage ids and a
 * row-order index over them. AppendRecord first counts the record against a bounded counter and
 * then adds one value to every column, so the new id is the row count before the append;
 * WriteRecord overwrites a row in place. Deleting only sets a bit. Settle later gathers every
 * column into row order and resets the order to identity, while Clear empties the columns, marks,
 * order and counter.
 */
#include "memtable/TmtbCommon.h"

#include "memtable/TmtbErrors.h"

#include <limits>

namespace orv::memtable {

namespace {
// CountNewRecords throws once the running total would pass this; Settle never lowers the total,
// only Clear resets it.
constexpr uint64_t kUniqueCounterLimit = 2147483599;
}

TmtbCommon::TmtbCommon(const TmtbFieldDefs& defs) {
    m_columns.reserve(defs.size());
    for (const auto& def : defs)
        m_columns.emplace_back(def.type, def.size);
}

uint32_t TmtbCommon::AppendRecord(const std::vector<TmtbVariant>& values) {
    CountNewRecords(1);
    // Read before the columns grow, so it is the index the appended values land at.
    const auto id = static_cast<uint32_t>(StorageRows());
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i].Append(values[i]);
    return id;
}

void TmtbCommon::WriteRecord(uint32_t id, const std::vector<TmtbVariant>& values) {
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_columns[i].Set(id, values[i]);
}

void TmtbCommon::MarkDeleted(uint32_t id) {
    // The bitmap grows on demand: id 130 on an empty bitmap resizes it to 130 / 64 + 1 = 3 words.
    if (m_deleted.size() * 64 <= id)
        m_deleted.resize(id / 64 + 1, 0);
    m_deleted[id >> 6] |= uint64_t(1) << (id & 63);
    ++m_deletedCount;
}

void TmtbCommon::CountNewRecords(size_t count) {
    if (m_uniqueCounter + count > kUniqueCounterLimit)
        throw EMemTableFatalError(std::string(msg::kBookmarkOverflow));
    m_uniqueCounter += count;
}

bool TmtbCommon::Settle(std::vector<uint32_t>& oldToNew) {
    if (!NeedsSettle())
        return false;
    const std::vector<uint32_t> order = m_rowOrder.Ids();
    // Ids absent from the order keep UINT32_MAX, which is how callers recognise dropped records.
    oldToNew.assign(StorageRows(), std::numeric_limits<uint32_t>::max());
    for (size_t i = 0; i < order.size(); ++i)
        oldToNew[order[i]] = static_cast<uint32_t>(i);
    for (auto& column : m_columns)
        column.Gather(order);
    m_deleted = {};
    m_deletedCount = 0;
    m_rowOrder.ResetIdentity(order.size());
    return true;
}

void TmtbCommon::Clear() {
    for (auto& column : m_columns)
        column.Clear();
    m_deleted = {};
    m_deletedCount = 0;
    m_rowOrder.ResetIdentity(0);
    m_uniqueCounter = 0;
}

} // namespace orv::memtable

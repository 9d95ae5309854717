// Cursor movement, editing, the filter and notifications of bound views.
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbEditState.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbIndex.h"
#include "memtable/TnbmtMemTable.h"

#include <algorithm>

namespace orv::memtable {

// Maps a view position to a storage id, through the current index's id list when one is selected
// and through the store's row order otherwise. The position is not range-checked here, so callers
// keep it within 0 to CurrentCount() - 1.
uint32_t TnbmtMemTable::StorageIdAt(int position) const {
    return m_currentIndex ? m_currentIndex->ids[static_cast<size_t>(position)]
                          : m_store->RowOrder().At(static_cast<size_t>(position));
}

// Counts view positions before any filtering, so hidden records are included; RecordCount is the
// filtered count.
int TnbmtMemTable::CurrentCount() const {
    if (!Active())
        return 0;
    return static_cast<int>(m_currentIndex ? m_currentIndex->ids.size()
                                           : m_store->RowOrder().Size());
}

int TnbmtMemTable::IndexCount() const {
    return CurrentCount();
}

// The handler reads the record through m_filterRow, which is set to the id only for the call and
// restored on both return and exception, so a nested call leaves the outer row in place. A handler
// that leaves accept untouched accepts the record.
bool TnbmtMemTable::PassesFilter(uint32_t storageId) {
    if (!m_filtered || !OnFilterRecord)
        return true;
    bool accept = true;
    const int64_t saved = m_filterRow;
    m_filterRow = storageId;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        m_filterRow = saved;
        throw;
    }
    m_filterRow = saved;
    return accept;
}

bool TnbmtMemTable::IsVisibleAt(int position) {
    return PassesFilter(StorageIdAt(position));
}

// Moves the cursor to the first visible record from `from` in direction `step`.
bool TnbmtMemTable::SeekVisible(int from, int step) {
    const int count = CurrentCount();
    // A start outside 0 to count - 1 ends the loop at once, for example from = -1 after Prior on
    // the first record. When nothing is found, m_cursor is left unchanged.
    for (int p = from; p >= 0 && p < count; p += step) {
        if (PassesFilter(StorageIdAt(p))) {
            m_cursor = p;
            return true;
        }
    }
    return false;
}

// Any pending insert or edit is posted before the cursor moves, so moving commits edits. A failing
// Post, such as a duplicate key, throws and stops the move.
void TnbmtMemTable::CheckBrowse() {
    CheckActive();
    if (m_edit)
        Post();
}

// AfterScroll fires only when the cursor stands on a record, never after a move that leaves the
// view empty.
void TnbmtMemTable::AfterMove(bool notify) {
    if (notify && AfterScroll && m_cursor >= 0)
        AfterScroll(*this);
}

void TnbmtMemTable::First() {
    CheckBrowse();
    if (SeekVisible(0, 1)) {
        // The cursor is now on the first visible record, so BOF is set and EOF cleared.
        m_bof = true;
        m_eof = false;
    } else {
        m_cursor = -1;
        m_bof = m_eof = true;
    }
    AfterMove(true);
}

void TnbmtMemTable::Last() {
    CheckBrowse();
    if (SeekVisible(CurrentCount() - 1, -1)) {
        m_bof = false;
        m_eof = true;
    } else {
        m_cursor = -1;
        m_bof = m_eof = true;
    }
    AfterMove(true);
}

void TnbmtMemTable::Next() {
    CheckBrowse();
    // With no later visible record, the cursor stays on the last visible one, only EOF is set and
    // AfterScroll does not fire.
    if (m_cursor >= 0 && SeekVisible(m_cursor + 1, 1)) {
        m_bof = m_eof = false;
        AfterMove(true);
    } else {
        m_eof = true;
    }
}

void TnbmtMemTable::Prior() {
    CheckBrowse();
    if (m_cursor >= 0 && SeekVisible(m_cursor - 1, -1)) {
        m_bof = m_eof = false;
        AfterMove(true);
    } else {
        m_bof = true;
    }
}

bool TnbmtMemTable::IsEmpty() {
    // The cursor stands on a visible record whenever there is one (every move, filter
    // switch, insert and delete keeps it so), which keeps this constant-time for loops
    // that delete until the view is empty.
    return !Active() || m_cursor < 0;
}

int TnbmtMemTable::RecordCount() {
    if (!Active())
        return 0;
    // With a filter, the handler runs once per position, so this costs one handler call per stored
    // position.
    if (!m_filtered || !OnFilterRecord)
        return CurrentCount();
    int visible = 0;
    const int count = CurrentCount();
    for (int p = 0; p < count; ++p)
        visible += PassesFilter(StorageIdAt(p)) ? 1 : 0;
    return visible;
}

int TnbmtMemTable::RecNo() const {
    // Gives a 1-based raw position that also counts filtered-out records; for example, cursor 4
    // gives 5.
    return m_cursor >= 0 && Active() ? m_cursor + 1 : -1;
}

void TnbmtMemTable::StartNewRecord(bool append) {
    CheckBrowse();
    auto edit = std::make_unique<TEditState>();
    edit->inserting = true;
    edit->buffer.resize(m_fields.size());
    const size_t rowCount = m_store->RowOrder().Size();
    // Insert places the record before the current one, but only in the row order itself.
    edit->rowOrderPos = (!append && !m_currentIndex && m_cursor >= 0) ? size_t(m_cursor) : rowCount;
    m_edit = std::move(edit);
    m_state = TmtbDataSetState::dsInsert;
    // m_edit and dsInsert are set before the defaults and OnNewRecord run, and the catch undoes
    // both, so a throwing handler leaves the table browsing.
    try {
        for (const auto& field : m_fields) {
            if (field->DefaultExpression.empty() || field->DataType() == TmtbFieldType::ftLargeint)
                continue;
            m_edit->buffer[field->Index()] = convert::PhysicalFromText(
                field->DataType(), field->Size(), field->DefaultExpression, field->FieldName());
        }
        // The handler runs after the defaults, so it can replace them.
        if (OnNewRecord)
            OnNewRecord(*this);
        // The auto-increment value is written after OnNewRecord, overriding what the handler put
        // in that field, but not while loading.
        if (m_autoIncField >= 0 && !m_loading)
            m_edit->buffer[m_autoIncField] = m_autoIncMax + 1;
    } catch (...) {
        m_edit.reset();
        m_state = TmtbDataSetState::dsBrowse;
        throw;
    }
}

void TnbmtMemTable::Insert() {
    StartNewRecord(false);
}
void TnbmtMemTable::Append() {
    StartNewRecord(true);
}

void TnbmtMemTable::Edit() {
    CheckActive();
    // Calling Edit while already inserting or editing does nothing. On an empty view it becomes an
    // Insert.
    if (m_edit)
        return;
    if (m_cursor < 0) {
        Insert();
        return;
    }
    auto edit = std::make_unique<TEditState>();
    edit->id = StorageIdAt(m_cursor);
    edit->buffer.reserve(m_fields.size());
    // The buffer gets one value per store column, in the store's column order.
    for (const auto& column : m_store->Columns())
        edit->buffer.push_back(column.Get(edit->id));
    m_edit = std::move(edit);
    m_state = TmtbDataSetState::dsEdit;
}

void TnbmtMemTable::CheckUniqueIndexes(uint32_t selfId, const std::vector<TmtbVariant>& record) {
    const TmtbKeyCompare cmp(*m_store, *m_collation);
    const auto key = TmtbKeySource::Buffer(record);
    for (const auto& index : m_indexes) {
        if (!index->Unique() || !index->Maintained())
            continue;
        // LowerBound gives the first entry not below the key, and the loop walks only the run of
        // equal keys. When inserting, any equal entry is a duplicate. When editing, only an entry
        // other than selfId counts, so re-posting id 7 with its key unchanged finds 7 itself and
        // passes.
        for (size_t pos = index->LowerBound(cmp, key); pos < index->ids.size(); ++pos) {
            const uint32_t other = index->ids[pos];
            if (cmp.Compare(index->keys, TmtbKeySource::Stored(other), key) != 0)
                break;
            if (m_edit->inserting || other != selfId)
                throw EMemTableDupKey(std::string(msg::kDuplicateIndexValue));
        }
    }
}

void TnbmtMemTable::Post() {
    CheckActive();
    if (!m_edit)
        return;
    TEditState& edit = *m_edit;
    const bool maintain = m_indexesEnabled && !m_loading;
    // The unique check runs before anything is written, so a duplicate throws with the store and
    // indexes untouched and the edit still open.
    if (maintain)
        CheckUniqueIndexes(edit.id, edit.buffer);
    if (m_autoIncField >= 0)
        NoteAutoIncValue(edit.buffer[m_autoIncField]);
    const TmtbKeyCompare cmp(*m_store, *m_collation);
    int newCursor = m_cursor;
    bool moved = false;
    if (edit.inserting) {
        const uint32_t id = m_store->AppendRecord(edit.buffer);
        m_store->RowOrder().Insert(edit.rowOrderPos, id);
        if (!m_currentIndex)
            newCursor = static_cast<int>(edit.rowOrderPos);
        for (auto& index : m_indexes) {
            if (!maintain || !index->Maintained())
                continue;
            // UpperBound places the new id after existing equal keys, so records with equal keys
            // stay in insertion order.
            const size_t pos = index->UpperBound(cmp, TmtbKeySource::Stored(id));
            index->ids.insert(index->ids.begin() + static_cast<long>(pos), id);
            if (index.get() == m_currentIndex)
                newCursor = static_cast<int>(pos);
        }
    } else {
        struct TMove {
            TmtbIndex* index;
            long long oldPos;
        };
        std::vector<TMove> moves;
        // Moves are gathered before WriteRecord because Find locates the id by its stored old key.
        // Only indexes whose key actually changes are reordered.
        if (maintain) {
            for (auto& index : m_indexes) {
                if (!index->Maintained())
                    continue;
                if (cmp.Compare(index->keys, TmtbKeySource::Stored(edit.id),
                                TmtbKeySource::Buffer(edit.buffer)) != 0)
                    moves.push_back({index.get(), index->Find(cmp, edit.id)});
            }
        }
        m_store->WriteRecord(edit.id, edit.buffer);
        for (const TMove& move : moves) {
            auto& ids = move.index->ids;
            // A negative oldPos means the id was not found, so it is only inserted.
            if (move.oldPos >= 0)
                ids.erase(ids.begin() + move.oldPos);
            const size_t pos = move.index->UpperBound(cmp, TmtbKeySource::Stored(edit.id));
            ids.insert(ids.begin() + static_cast<long>(pos), edit.id);
            // When the current index reorders the record, the cursor follows it, and views get a
            // reset instead of a single-row change.
            if (move.index == m_currentIndex) {
                newCursor = static_cast<int>(pos);
                moved = true;
            }
        }
    }
    // The flag is read before the reset because `edit` refers into m_edit.
    const bool inserted = edit.inserting;
    m_edit.reset();
    m_state = TmtbDataSetState::dsBrowse;
    m_cursor = newCursor;
    if (m_cursor >= 0)
        m_bof = m_eof = false;
    // An insert notifies at the record's new position. A record that moved in the current order
    // gets a reset. Otherwise the row at the cursor is reported as changed.
    if (inserted)
        NotifyInserted(m_cursor);
    else if (moved)
        NotifyReset();
    else
        NotifyChanged(m_cursor);
}

void TnbmtMemTable::Cancel() {
    if (!m_edit)
        return;
    // Cancel drops the buffer without touching the store or notifying views.
    m_edit.reset();
    m_state = TmtbDataSetState::dsBrowse;
}

void TnbmtMemTable::Delete() {
    CheckActive();
    // Deleting a record that is being inserted only abandons it.
    if (m_edit && m_edit->inserting) {
        Cancel();
        return;
    }
    // A pending edit of the current record is discarded, not posted.
    Cancel();
    if (m_cursor < 0)
        throw EMemTableError("Cannot perform this operation on an empty dataset");
    const int position = m_cursor;
    const uint32_t id = StorageIdAt(position);
    const TmtbKeyCompare cmp(*m_store, *m_collation);
    // Every index lets go of the record, maintained or not, so that none keeps a reference
    // to a record that no longer exists.
    for (auto& index : m_indexes) {
        // In the current index the record's position is the cursor itself, so no search is needed.
        const long long pos = index.get() == m_currentIndex ? position : index->Find(cmp, id);
        if (pos >= 0)
            index->ids.erase(index->ids.begin() + pos);
    }
    auto& rowOrder = m_store->RowOrder();
    // Without an index, the view position is the row-order position.
    const long long rowPos = m_currentIndex ? rowOrder.Find(id) : position;
    if (rowPos >= 0)
        rowOrder.Erase(static_cast<size_t>(rowPos));
    m_store->MarkDeleted(id);

    const int count = CurrentCount();
    // The record that took the deleted one's place is tried first, then earlier ones. For example,
    // deleting position 4 of 5 leaves count 4, so min(4, 3) = 3 is tried forward. On an empty
    // view, both seeks start outside the range and fail.
    if (SeekVisible(std::min(position, count - 1), 1) || SeekVisible(position - 1, -1)) {
        m_bof = m_eof = false;
    } else {
        m_cursor = -1;
        m_bof = m_eof = true;
    }
    // Observers receive the old position; it is never negative because an empty view threw above.
    NotifyDeleted(position);
    AfterMove(true);
}

void TnbmtMemTable::Refresh() {
    CheckBrowse();
    const int count = CurrentCount();
    // The cursor is pulled back in case the view shrank. It stays on its record if that record is
    // still visible; otherwise it moves to the first visible record.
    if (m_cursor >= count)
        m_cursor = count - 1;
    if (!(m_cursor >= 0 && PassesFilter(StorageIdAt(m_cursor))) && !SeekVisible(0, 1)) {
        m_cursor = -1;
        m_bof = m_eof = true;
    }
    NotifyReset();
}

void TnbmtMemTable::SetFiltered(bool filtered) {
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (Active()) {
        // Switching the filter moves to the first visible record, where First fires AfterScroll,
        // and then views are reset.
        First();
        NotifyReset();
    }
}

void TnbmtMemTable::DisableControls() {
    ++m_disableCount;
}

void TnbmtMemTable::EnableControls() {
    // Calls nest. Only the Enable call that balances the last Disable sends one reset, whether or
    // not one was pending, and extra Enable calls are ignored.
    if (m_disableCount > 0 && --m_disableCount == 0) {
        m_pendingReset = false;
        NotifyReset();
    }
}

void TnbmtMemTable::AddObserver(ImtbTableObserver* observer) {
    m_observers.push_back(observer);
}

void TnbmtMemTable::RemoveObserver(ImtbTableObserver* observer) {
    std::erase(m_observers, observer);
}

void TnbmtMemTable::NotifyReset() {
    // While controls are disabled, a reset is only remembered.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    // The loop runs over a copy of the observer list, so observers may add or remove observers
    // from inside the callback.
    for (auto* observer : std::vector(m_observers))
        observer->TableReset();
}

void TnbmtMemTable::NotifyInserted(int position) {
    // Single-row notices fall back to a reset while disabled, while filtered (positions here count
    // records the filter hides), or when there is no position.
    if (m_disableCount > 0 || m_filtered || position < 0)
        return NotifyReset();
    for (auto* observer : std::vector(m_observers))
        observer->RecordInserted(position);
}

void TnbmtMemTable::NotifyChanged(int position) {
    if (m_disableCount > 0 || m_filtered || position < 0)
        return NotifyReset();
    for (auto* observer : std::vector(m_observers))
        observer->RecordChanged(position);
}

void TnbmtMemTable::NotifyDeleted(int position) {
    // No position check is made, because Delete only calls this after its cursor check.
    if (m_disableCount > 0 || m_filtered)
        return NotifyReset();
    for (auto* observer : std::vector(m_observers))
        observer->RecordDeleted(position);
}

} // namespace orv::memtable

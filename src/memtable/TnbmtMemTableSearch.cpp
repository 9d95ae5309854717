// Indexes, the current index, and searching.
#include "memtable/TmtbCollation.h"
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbEditState.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbIndex.h"
#include "memtable/TnbmtMemTable.h"

#include <exception>

namespace orv::memtable {

namespace {

// At or below this many positions, LocateRow scans the view instead of binary-searching.
constexpr int kBinarySearchMinRecords = 20;

// Maps suffix letters to compare options in either case and ignores unknown letters; for example,
// "cd" gives case-insensitive plus descending.
TmtbCompareOptions SuffixOptions(std::string_view letters) {
    TmtbCompareOptions options = 0;
    for (const char c : letters) {
        switch (c) {
        case 'C':
        case 'c':
            options |= mtcoCaseInsensitive;
            break;
        case 'D':
        case 'd':
            options |= mtcoDescending;
            break;
        case 'N':
        case 'n':
            options |= mtcoIgnoreNullKey;
            break;
        case 'P':
        case 'p':
            options |= mtcoPartialKey;
            break;
        case 'L':
        case 'l':
            options |= mtcoIgnoreLocale;
            break;
        default:
            break;
        }
    }
    return options;
}

} // namespace

// "A;B:CD" -> fields with their suffix options (stored as the key field's options).
std::vector<int> TnbmtMemTable::ResolveFieldList(std::string_view fieldNames) {
    std::vector<int> fields;
    size_t start = 0;
    // The `<=` lets the segment after the last ';' be read. Empty names are skipped, so "A;;B"
    // yields two fields and "" yields none. An aggregate or non-indexable field throws.
    while (start <= fieldNames.size()) {
        size_t end = fieldNames.find(';', start);
        if (end == std::string_view::npos)
            end = fieldNames.size();
        std::string_view item = fieldNames.substr(start, end - start);
        const size_t colon = item.find(':');
        const std::string_view name = item.substr(0, colon);
        if (!name.empty()) {
            TmtbField& field = FieldByName(name);
            if (field.FieldKind == TmtbFieldKind::fkAggregate || !IsIndexableType(field.DataType()))
                throw EMemTableError(msg::CantIndexOnField(field.DisplayName()));
            fields.push_back(field.Index());
        }
        start = end + 1;
    }
    return fields;
}

namespace {

// Splits the list and skips empty names exactly as ResolveFieldList does, so result[i] matches
// fields[i]. An item without ':' gets no options.
std::vector<TmtbCompareOptions> SuffixesOf(std::string_view fieldNames) {
    std::vector<TmtbCompareOptions> result;
    size_t start = 0;
    while (start <= fieldNames.size()) {
        size_t end = fieldNames.find(';', start);
        if (end == std::string_view::npos)
            end = fieldNames.size();
        const std::string_view item = fieldNames.substr(start, end - start);
        const size_t colon = item.find(':');
        if (!item.substr(0, colon).empty())
            result.push_back(
                colon == std::string_view::npos ? 0 : SuffixOptions(item.substr(colon + 1)));
        start = end + 1;
    }
    return result;
}

} // namespace

void TnbmtMemTable::BuildIndexes() {
    // The current index is null from here on until SelectCurrentIndex runs.
    m_indexes.clear();
    m_currentIndex = nullptr;
    for (const auto& def : m_indexDefs) {
        if (def.name.empty() || def.fields.empty())
            throw EMemTableError(std::string(msg::kMissingIndexFields));
        auto index = std::make_unique<TmtbIndex>();
        index->def = def;
        const std::vector<int> fields = ResolveFieldList(def.fields);
        const std::vector<TmtbCompareOptions> suffixes = SuffixesOf(def.fields);
        if (fields.empty())
            throw EMemTableError(std::string(msg::kMissingIndexFields));
        for (size_t i = 0; i < fields.size(); ++i)
            index->keys.push_back({fields[i], CompareOptionsOf(def.options) | suffixes[i]});
        m_indexes.push_back(std::move(index));
    }
    RebuildIndexes();
}

// Does nothing while inactive. Every index is rebuilt even after one fails, and the first failure
// is rethrown at the end while later ones are dropped.
void TnbmtMemTable::RebuildIndexes() {
    if (!Active())
        return;
    const TmtbKeyCompare cmp(*m_store, *m_collation);
    std::exception_ptr failure;
    for (auto& index : m_indexes) {
        try {
            index->Rebuild(cmp, m_store->RowOrder().Ids());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Names match case-insensitively and the first match wins; null means no match.
TmtbIndex* TnbmtMemTable::FindIndexByName(std::string_view name) const {
    for (const auto& index : m_indexes)
        if (EqualsNoCase(index->def.name, name))
            return index.get();
    return nullptr;
}

// A field list takes precedence over an index name. With several indexes matching the list, the
// last one wins because the loop does not stop. With neither set, the result is null and the view
// follows row order.
void TnbmtMemTable::SelectCurrentIndex() {
    TmtbIndex* chosen = nullptr;
    if (!m_indexFieldNames.empty()) {
        for (const auto& index : m_indexes)
            if (EqualsNoCase(index->def.fields, m_indexFieldNames))
                chosen = index.get();
    } else if (!m_indexName.empty()) {
        chosen = FindIndexByName(m_indexName);
    }
    m_currentIndex = chosen;
}

int TnbmtMemTable::PositionOfStorageId(uint32_t id) const {
    if (!m_currentIndex)
        return static_cast<int>(m_store->RowOrder().Find(id));
    const TmtbKeyCompare cmp(*m_store, *m_collation);
    return static_cast<int>(m_currentIndex->Find(cmp, id));
}

// While inactive, only the name is stored. Otherwise pending edits are posted, and the cursor
// keeps its record across the change of order: the id is remembered and then found again in the
// new order. If the cursor had no record, the view goes to First.
void TnbmtMemTable::SetIndexName(std::string name) {
    m_indexName = std::move(name);
    if (!Active())
        return;
    CheckBrowse();
    const int64_t current = m_cursor >= 0 ? int64_t(StorageIdAt(m_cursor)) : -1;
    SelectCurrentIndex();
    m_cursor = current >= 0 ? PositionOfStorageId(static_cast<uint32_t>(current)) : -1;
    if (m_cursor < 0)
        First();
    NotifyReset();
}

// Re-applies the unchanged index name so that the new field list is selected and the cursor
// repositioned.
void TnbmtMemTable::SetIndexFieldNames(std::string fields) {
    m_indexFieldNames = std::move(fields);
    SetIndexName(m_indexName);
}

int TnbmtMemTable::CompareFieldValues(TmtbFieldType type, const TmtbVariant& a,
                                      const TmtbVariant& b, TmtbCompareOptions options) {
    // Texts are compared whole; decimals with four places.
    const int size = IsTextType(type) ? (1 << 30) : 4;
    // Both values are converted to their physical form and compared under the table's collation.
    return CompareValues(type, convert::PhysicalFromVariant(type, size, a, {}),
                         convert::PhysicalFromVariant(type, size, b, {}), options, *m_collation);
}

bool TnbmtMemTable::LocateRow(std::string_view fieldNames, const TmtbVariant& value,
                              TmtbLocateOptions options) {
    return LocateRow(fieldNames, std::vector<TmtbVariant>{value}, options);
}

// Extra values beyond the fields are ignored. Of the locate options, only case-insensitive and
// partial-key are used.
bool TnbmtMemTable::LocateRow(std::string_view fieldNames, const std::vector<TmtbVariant>& values,
                              TmtbLocateOptions options) {
    CheckBrowse();
    const std::vector<int> fields = ResolveFieldList(fieldNames);
    if (fields.size() > values.size())
        throw EMemTableError(std::string(msg::kMoreFieldsThanValues));
    TmtbCompareOptions searchOptions = 0;
    if (options & loCaseInsensitive)
        searchOptions |= mtcoCaseInsensitive;
    if (options & loPartialKey)
        searchOptions |= mtcoPartialKey;

    std::vector<TmtbVariant> key;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TmtbField& field = *m_fields[fields[i]];
        // Search texts are not cut to the field size: a longer text must not match.
        const int size = IsTextType(field.DataType()) ? (1 << 30) : field.Size();
        key.push_back(
            convert::PhysicalFromVariant(field.DataType(), size, values[i], field.FieldName()));
    }
    const TmtbKeyCompare cmp(*m_store, *m_collation);
    const auto keySource = TmtbKeySource::Key(key);

    int found = -1;
    // A sorted index that begins with the searched fields and orders them the way this
    // search compares them can be binary-searched.
    TmtbIndex* sorted = nullptr;
    std::vector<TmtbKeyField> sortedKeys;
    // This is only tried when a current index is selected, even though the index searched may be
    // another one, and never for partial keys. A usable index may not itself use partial or
    // null-ignoring keys, and its case sensitivity must match the search. The last usable index
    // wins.
    if (m_currentIndex && CurrentCount() > kBinarySearchMinRecords &&
        !(searchOptions & mtcoPartialKey)) {
        for (const auto& index : m_indexes) {
            if (!index->Maintained() || index->keys.size() < fields.size())
                continue;
            bool usable = true;
            std::vector<TmtbKeyField> keys;
            for (size_t i = 0; i < fields.size() && usable; ++i) {
                const TmtbKeyField& k = index->keys[i];
                usable =
                    k.field == fields[i] &&
                    (k.options & mtcoCaseInsensitive) == (searchOptions & mtcoCaseInsensitive) &&
                    !(k.options & (mtcoPartialKey | mtcoIgnoreNullKey));
                // The comparison keeps the index's descending and locale ordering so that it
                // agrees with the stored order, and adds the search's own options.
                keys.push_back(
                    {k.field, (k.options & (mtcoDescending | mtcoIgnoreLocale)) | searchOptions});
            }
            if (usable) {
                sorted = index.get();
                sortedKeys = std::move(keys);
            }
        }
    }
    if (sorted) {
        // Lower bound: lo ends at the first entry whose key is not below the search key.
        size_t lo = 0, hi = sorted->ids.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (cmp.Compare(sortedKeys, TmtbKeySource::Stored(sorted->ids[mid]), keySource) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        // Among equal keys, the first that passes the filter wins. Its position is translated to
        // the current view when the index searched is not the current one.
        for (size_t pos = lo; pos < sorted->ids.size(); ++pos) {
            const uint32_t id = sorted->ids[pos];
            if (cmp.Compare(sortedKeys, TmtbKeySource::Stored(id), keySource) != 0)
                break;
            if (PassesFilter(id)) {
                found = sorted == m_currentIndex ? static_cast<int>(pos) : PositionOfStorageId(id);
                break;
            }
        }
    } else {
        // The linear scan walks view positions in order, so it finds the first match in the
        // current order.
        std::vector<TmtbKeyField> keys;
        for (const int f : fields)
            keys.push_back({f, searchOptions});
        const int count = CurrentCount();
        for (int p = 0; p < count; ++p) {
            const uint32_t id = StorageIdAt(p);
            if (cmp.Compare(keys, TmtbKeySource::Stored(id), keySource) == 0 && PassesFilter(id)) {
                found = p;
                break;
            }
        }
    }
    // On failure the cursor and flags are unchanged.
    if (found < 0)
        return false;
    m_cursor = found;
    m_bof = m_eof = false;
    AfterMove(true);
    return true;
}

} // namespace orv::memtable

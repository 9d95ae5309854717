/*
 * Orders records for sorted indexes. A key value from any source (search values, an edit buffer or
 * a stored column) is first flattened into TKeyValue: text, integer or real, plus a null flag.
 * CompareKeyValues orders two such values by the field's physical kind. TmtbKeyCompare::Compare
 * walks the key fields in turn and returns the first non-zero result. TmtbIndex keeps ids sorted
 * by that comparison, binary-searches them, rebuilds them by a stable sort and renumbers them
 * through Remap.
 */
#include "memtable/TmtbIndex.h"

#include "memtable/TmtbErrors.h"
#include "text/TextEncoding.h"

#include <algorithm>
#include <limits>

namespace orv::memtable {

namespace {

using enum TmtbPhysicalKind;

// text is a view into the source's storage, so a TKeyValue must not outlive the variant or column
// it was read from.
struct TKeyValue {
    bool isNull = true;
    std::string_view text;
    int64_t integer = 0;
    double real = 0;
};

TKeyValue FromVariant(const TmtbVariant& v) {
    TKeyValue kv;
    kv.isNull = IsNullVariant(v);
    // Booleans fold into integer as 0 or 1, so they compare like integers; a null variant leaves
    // every member at its default.
    if (const auto* s = std::get_if<std::string>(&v))
        kv.text = *s;
    else if (const auto* i = std::get_if<int64_t>(&v))
        kv.integer = *i;
    else if (const auto* d = std::get_if<double>(&v))
        kv.real = *d;
    else if (const auto* b = std::get_if<bool>(&v))
        kv.integer = *b ? 1 : 0;
    return kv;
}

TKeyValue FromStore(const TmtbColumn& column, uint32_t id) {
    TKeyValue kv;
    kv.isNull = column.IsNull(id);
    if (kv.isNull)
        return kv;
    // Int32 and Int64 both read through IntAt into the 64-bit member.
    switch (column.Kind()) {
    case pkText:
        kv.text = column.TextAt(id);
        break;
    case pkInt32:
    case pkInt64:
        kv.integer = column.IntAt(id);
        break;
    case pkDouble:
        kv.real = column.DoubleAt(id);
        break;
    case pkBool:
        kv.integer = column.BoolAt(id) ? 1 : 0;
        break;
    }
    return kv;
}

int CompareKeyValues(TmtbFieldType type, TKeyValue a, const TKeyValue& b,
                     TmtbCompareOptions options, const TmtbCollation& collation) {
    int r = 0;
    switch (PhysicalKindOf(type)) {
    case pkText:
        // Because these always compare equal, a stable sort leaves such keys in arrival order.
        if (IsBinaryType(type) || IsBlobType(type)) {
            r = 0; // byte strings, blobs and memos are never ordered
            break;
        }
        // The partial key cuts a's text to as many code points as b holds, so "Smithson" against
        // "Smi" compares "Smi" with "Smi". Counting code points keeps multi-byte UTF-8 characters
        // whole.
        if (options & mtcoPartialKey)
            a.text = a.text.substr(0, text::Utf8PrefixBytes(a.text, text::CodePointCount(b.text)));
        // mtcoIgnoreLocale picks the ordinal comparison over the collation; either honours
        // case-insensitivity.
        r = (options & mtcoIgnoreLocale)
                ? CompareOrdinal(a.text, b.text, options & mtcoCaseInsensitive)
                : collation.Compare(a.text, b.text, options & mtcoCaseInsensitive);
        break;
    case pkInt32:
    case pkInt64:
    case pkBool:
        r = a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        break;
    case pkDouble:
        r = a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        break;
    }
    // Descending only negates the result, after the partial-key cut.
    return (options & mtcoDescending) ? -r : r;
}

} // namespace

int CompareValues(TmtbFieldType type, const TmtbVariant& a, const TmtbVariant& b,
                  TmtbCompareOptions options, const TmtbCollation& collation) {
    return CompareKeyValues(type, FromVariant(a), FromVariant(b), options, collation);
}

int TmtbKeyCompare::Compare(const std::vector<TmtbKeyField>& keys, const TmtbKeySource& a,
                            const TmtbKeySource& b) const {
    // The first non-null pointer picks the source, keyValues before record. Search values are
    // indexed by key position, while a buffer and the store are indexed by field number.
    const auto valueOf = [&](const TmtbKeySource& s, size_t keyPos) {
        const int field = keys[keyPos].field;
        if (s.keyValues)
            return FromVariant((*s.keyValues)[keyPos]);
        if (s.record)
            return FromVariant((*s.record)[field]);
        return FromStore(m_store.Columns()[field], s.id);
    };
    for (size_t k = 0; k < keys.size(); ++k) {
        const TmtbCompareOptions options = keys[k].options;
        const TKeyValue va = valueOf(a, k);
        const TKeyValue vb = valueOf(b, k);
        // A null value on the b side matches anything in this key field, so null search values act
        // as wildcards. Nulls on the a side are not skipped.
        if (vb.isNull && (options & mtcoIgnoreNullKey))
            continue;
        int r;
        // In ascending order nulls sort before every value and after them in descending order; two
        // nulls are equal. Nulls never reach CompareKeyValues.
        if (va.isNull || vb.isNull) {
            r = va.isNull == vb.isNull ? 0 : (va.isNull ? -1 : 1);
            if (options & mtcoDescending)
                r = -r;
        } else {
            r = CompareKeyValues(m_store.Columns()[keys[k].field].Type(), va, vb, options,
                                 m_collation);
        }
        if (r != 0)
            return r;
    }
    return 0;
}

size_t TmtbIndex::LowerBound(const TmtbKeyCompare& cmp, const TmtbKeySource& key) const {
    size_t lo = 0, hi = ids.size();
    // Ids before the result compare less than the key. With keys [1,2,2,3] and key 2, LowerBound
    // gives 1 and UpperBound gives 3.
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cmp.Compare(keys, TmtbKeySource::Stored(ids[mid]), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

size_t TmtbIndex::UpperBound(const TmtbKeyCompare& cmp, const TmtbKeySource& key) const {
    size_t lo = 0, hi = ids.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        // Using <= moves past equal keys, so the result is one past the last equal key.
        if (cmp.Compare(keys, TmtbKeySource::Stored(ids[mid]), key) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

long long TmtbIndex::Find(const TmtbKeyCompare& cmp, uint32_t id) const {
    const auto key = TmtbKeySource::Stored(id);
    // This scans only the run of ids whose key equals this id's current key.
    for (size_t pos = LowerBound(cmp, key); pos < ids.size(); ++pos) {
        if (ids[pos] == id)
            return static_cast<long long>(pos);
        if (cmp.Compare(keys, TmtbKeySource::Stored(ids[pos]), key) != 0)
            break;
    }
    // Not where its key says (the key changed since): look everywhere.
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<long long>(it - ids.begin());
}

void TmtbIndex::Rebuild(const TmtbKeyCompare& cmp, std::vector<uint32_t> rowOrderIds) {
    ids = std::move(rowOrderIds);
    // stable_sort keeps equal keys in rowOrderIds order, which is what keeps them in arrival
    // order.
    std::stable_sort(ids.begin(), ids.end(), [&](uint32_t x, uint32_t y) {
        return cmp.Compare(keys, TmtbKeySource::Stored(x), TmtbKeySource::Stored(y)) < 0;
    });
    // After sorting, equal keys sit next to each other, so comparing neighbours finds any
    // duplicate. The ids stay sorted when the error is thrown.
    if (Unique()) {
        for (size_t i = 1; i < ids.size(); ++i)
            if (cmp.Compare(keys, TmtbKeySource::Stored(ids[i - 1]),
                            TmtbKeySource::Stored(ids[i])) == 0)
                throw EMemTableDupKey(std::string(msg::kDuplicateIndexValue));
    }
}

void TmtbIndex::Remap(const std::vector<uint32_t>& oldToNew) {
    size_t out = 0;
    for (const uint32_t id : ids) {
        // oldToNew must cover every id held. The uint32 maximum marks a removed id, which is
        // dropped; the others take their new number in place, keeping their order.
        const uint32_t mapped = oldToNew[id];
        if (mapped != std::numeric_limits<uint32_t>::max())
            ids[out++] = mapped;
    }
    ids.resize(out);
}

// ixPrimary has no compare option and is not carried over.
TmtbCompareOptions CompareOptionsOf(TmtbIndexOptions options) {
    TmtbCompareOptions r = 0;
    if (options & ixUnique)
        r |= mtcoUnique;
    if (options & ixDescending)
        r |= mtcoDescending;
    if (options & ixCaseInsensitive)
        r |= mtcoCaseInsensitive;
    if (options & ixNonMaintained)
        r |= mtcoNonMaintained;
    return r;
}

} // namespace orv::memtable

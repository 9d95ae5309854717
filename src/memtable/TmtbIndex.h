#pragma once

#include "memtable/TmtbCollation.h"
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbFieldDefs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::memtable {

struct TmtbKeyField {
    int field = 0;
    TmtbCompareOptions options = 0; // the index's own options combined with the suffix
};

// Where the values of a key come from: a stored record, a record buffer (one physical
// value per field), or search values (one per key field).
struct TmtbKeySource {
    uint32_t id = 0;
    const std::vector<TmtbVariant>* record = nullptr;
    const std::vector<TmtbVariant>* keyValues = nullptr;

    static TmtbKeySource Stored(uint32_t id) { return {id, nullptr, nullptr}; }
    static TmtbKeySource Buffer(const std::vector<TmtbVariant>& r) { return {0, &r, nullptr}; }
    static TmtbKeySource Key(const std::vector<TmtbVariant>& k) { return {0, nullptr, &k}; }
};

// Compares keys of records of one store under a collation.
class TmtbKeyCompare {
public:
    TmtbKeyCompare(const TmtbCommon& store, const TmtbCollation& collation)
        : m_store(store), m_collation(collation) {}

    // Field-list comparison; a is the record side, b may be a search key (null key values
    // on b are skipped with mtcoIgnoreNullKey; partial keys cut a's text to b's length).
    int Compare(const std::vector<TmtbKeyField>& keys, const TmtbKeySource& a,
                const TmtbKeySource& b) const;

private:
    const TmtbCommon& m_store;
    const TmtbCollation& m_collation;
};

// Two non-null physical values of one type.
int CompareValues(TmtbFieldType type, const TmtbVariant& a, const TmtbVariant& b,
                  TmtbCompareOptions options, const TmtbCollation& collation);

// A sorted index: storage ids kept in key order (equal keys in the order they arrived).
class TmtbIndex {
public:
    TmtbIndexDef def;
    std::vector<TmtbKeyField> keys;
    std::vector<uint32_t> ids;

    bool Unique() const { return def.options & ixUnique; }
    bool Maintained() const { return !(def.options & ixNonMaintained); }

    // First position whose key is not less than / greater than the source's.
    size_t LowerBound(const TmtbKeyCompare& cmp, const TmtbKeySource& key) const;
    size_t UpperBound(const TmtbKeyCompare& cmp, const TmtbKeySource& key) const;
    // Position of a stored id (searched by its key first), or -1.
    long long Find(const TmtbKeyCompare& cmp, uint32_t id) const;
    // Sorts all ids; a unique index holding equal keys raises the duplicate error after
    // sorting.
    void Rebuild(const TmtbKeyCompare& cmp, std::vector<uint32_t> rowOrderIds);
    void Remap(const std::vector<uint32_t>& oldToNew);
};

// Converts compare options from index options.
TmtbCompareOptions CompareOptionsOf(TmtbIndexOptions options);

} // namespace orv::memtable

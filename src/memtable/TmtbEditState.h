#pragma once

#include "memtable/TmtbValue.h"
#include "memtable/TnbmtMemTable.h"

#include <cstdint>
#include <vector>

namespace orv::memtable {

// The record being edited or inserted: a buffer of physical values, one per field.
struct TnbmtMemTable::TEditState {
    bool inserting = false;
    uint32_t id = 0;        // edit: the stored record
    size_t rowOrderPos = 0; // insert: where the record goes in the row order
    std::vector<TmtbVariant> buffer;
};

} // namespace orv::memtable

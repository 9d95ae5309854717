#pragma once

#include "pivot/TPivotSource.h"

namespace orv::memtable {
class TnbmtMemTable;
}

namespace orv::pivot {

// The pivot engine's view of an in-memory table: one column per field, reading the table's
// own column spans and dictionaries (nothing is copied). Taking it settles the table's
// pending inserts and deletions; it stays valid until the table is next changed, after
// which a new source must be taken and handed to TPivotEngine::SetSource.
TPivotSource MakePivotSource(memtable::TnbmtMemTable& table);

} // namespace orv::pivot

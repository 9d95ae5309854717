#pragma once

#include "memtable/TnbmtMemTable.h"

namespace orv::pivot {
struct TPivotDefinition;
}

namespace orv::cube {

// The three small tables that describe how a cube is arranged, beside its data table:
//
// - mtbMemTableFieldDef, the layout: one row per pivot field (FieldName, Visible, Area,
//   AreaIndex, Width, Caption, SummaryType, DisplayFormat), unique index
//   mtbMemTableFieldDefIndexPrimary on FieldName, which orders its rows.
// - mtbMemTableFieldDefCustomize, the custom totals (FieldName, ID auto-increment,
//   DisplayFormat, DisplayName, SummaryType), index mtbMemTableFieldDefCustomizeIndex on
//   FieldName;ID. Permanently filtered to the rows of the layout table's current field: a
//   detail of the layout table, re-filtered whenever the layout table's current row moves
//   while its controls are attached. Saving writes every row (the format lifts the filter).
// - mtbMemTableCubeData, the settings: sort and top-value choices and the totals and view
//   switches; one row after a save.
//
// All three are opened (empty) on construction and stay open. Not thread-safe.
class TCubeCompanionTables {
public:
    TCubeCompanionTables();
    TCubeCompanionTables(const TCubeCompanionTables&) = delete;
    TCubeCompanionTables& operator=(const TCubeCompanionTables&) = delete;

    memtable::TnbmtMemTable& mtbMemTableFieldDef() { return m_fieldDef; }
    memtable::TnbmtMemTable& mtbMemTableFieldDefCustomize() { return m_fieldDefCustomize; }
    memtable::TnbmtMemTable& mtbMemTableCubeData() { return m_cubeData; }

    // Empties all three; they stay open with their columns.
    void RemoveAllRecords();

    // Rebuilds the layout table from the fields of a pivot definition, in field order (any
    // unposted edit of the layout table is lost). A field without a caption stores its
    // column name; an empty display format is stored as NULL.
    void CaptureLayout(const pivot::TPivotDefinition& definition);

private:
    void mtbMemTableFieldDefCustomizeFilterRecord(memtable::TnbmtMemTable& table, bool& accept);
    void mtbMemTableFieldDefAfterScroll(memtable::TnbmtMemTable& table);

    memtable::TnbmtMemTable m_fieldDef{"mtbMemTableFieldDef"};
    memtable::TnbmtMemTable m_fieldDefCustomize{"mtbMemTableFieldDefCustomize"};
    memtable::TnbmtMemTable m_cubeData{"mtbMemTableCubeData"};
};

} // namespace orv::cube

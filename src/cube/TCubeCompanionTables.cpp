/*
 * Declares the columns and indexes of the layout, custom-totals and settings tables, links the
 * custom-totals table to the layout table's current row and fills the layout table from a pivot
 * definition. The custom-totals filter callback compares each row's FieldName with the FieldName
 * of the layout table's current row. The layout table's after-scroll handler refreshes that filter
 * when the current row moves. CaptureLayout rewrites the layout rows with controls disabled, then
 * moves to the first row and calls the after-scroll handler itself, so the custom totals shown
 * match that row.
 */
#include "cube/TCubeCompanionTables.h"

#include "cube/CubeSummaryText.h"
#include "pivot/TPivotDefinition.h"

namespace orv::cube {

using memtable::TmtbFieldType;
using memtable::TnbmtMemTable;

TCubeCompanionTables::TCubeCompanionTables() {
    m_fieldDef.DeclareField("FieldName", TmtbFieldType::ftString, 255);
    m_fieldDef.DeclareField("Visible", TmtbFieldType::ftBoolean);
    m_fieldDef.DeclareField("Area", TmtbFieldType::ftSmallint);
    m_fieldDef.DeclareField("AreaIndex", TmtbFieldType::ftSmallint);
    m_fieldDef.DeclareField("Width", TmtbFieldType::ftInteger);
    m_fieldDef.DeclareField("Caption", TmtbFieldType::ftString, 255);
    m_fieldDef.DeclareField("SummaryType", TmtbFieldType::ftString, 50);
    m_fieldDef.DeclareField("DisplayFormat", TmtbFieldType::ftString, 255);
    // FieldName is unique, so there is one layout row per field, and this index orders the rows by
    // name.
    m_fieldDef.AddIndexDef("mtbMemTableFieldDefIndexPrimary", "FieldName",
                           memtable::ixPrimary | memtable::ixUnique);
    m_fieldDef.SetIndexName("mtbMemTableFieldDefIndexPrimary");

    m_fieldDefCustomize.DeclareField("FieldName", TmtbFieldType::ftString, 255);
    // The ID counts up with each row, and with the index on FieldName;ID a field's custom totals
    // stay together in the order they were added.
    m_fieldDefCustomize.DeclareField("ID", TmtbFieldType::ftAutoInc);
    m_fieldDefCustomize.DeclareField("DisplayFormat", TmtbFieldType::ftString, 255);
    m_fieldDefCustomize.DeclareField("DisplayName", TmtbFieldType::ftString, 255);
    m_fieldDefCustomize.DeclareField("SummaryType", TmtbFieldType::ftString, 255);
    m_fieldDefCustomize.AddIndexDef("mtbMemTableFieldDefCustomizeIndex", "FieldName;ID");
    m_fieldDefCustomize.SetIndexName("mtbMemTableFieldDefCustomizeIndex");

    m_cubeData.DeclareField("CubeName", TmtbFieldType::ftString, 255);
    m_cubeData.DeclareField("SortField", TmtbFieldType::ftString, 255);
    m_cubeData.DeclareField("SortByField", TmtbFieldType::ftString, 255);
    m_cubeData.DeclareField("ShowOnlyXXValues", TmtbFieldType::ftInteger);
    m_cubeData.DeclareField("ShowRemainingAsOthers", TmtbFieldType::ftBoolean);
    m_cubeData.DeclareField("TotalsLocation", TmtbFieldType::ftSmallint);
    // These names are the same as the column names in kCubeViewSwitches, which pairs each one with
    // its view option.
    for (const char* name :
         {"ShowColumnTotals", "ShowRowTotals", "ShowColumnGrandTotals", "ShowRowGrandTotals",
          "ShowTotalsForSingleValues", "ShowGrandTotalsForSingleValues", "ShowColumnFields",
          "ShowDataFields", "ShowFilterFields", "ShowFilterSeparator", "ShowRowFields"})
        m_cubeData.DeclareField(name, TmtbFieldType::ftBoolean);

    // Both handlers capture this, which is one reason the class cannot be copied: a copy would
    // filter and refresh through the original object's tables.
    m_fieldDefCustomize.OnFilterRecord = [this](TnbmtMemTable& table, bool& accept) {
        mtbMemTableFieldDefCustomizeFilterRecord(table, accept);
    };
    m_fieldDef.AfterScroll = [this](TnbmtMemTable& table) {
        mtbMemTableFieldDefAfterScroll(table);
    };
    m_fieldDef.Open();
    m_fieldDefCustomize.Open();
    // The filter is switched on once and left on, and the callback decides for each row whether it
    // shows.
    m_fieldDefCustomize.SetFiltered(true);
    m_cubeData.Open();
}

void TCubeCompanionTables::mtbMemTableFieldDefCustomizeFilterRecord(TnbmtMemTable& table,
                                                                    bool& accept) {
    // Value comparison, letter case significant; no current layout row shows nothing.
    if (!m_fieldDef.Active() || m_fieldDef.RecNo() < 0) {
        accept = false;
        return;
    }
    accept =
        table.FieldByName("FieldName").AsString() == m_fieldDef.FieldByName("FieldName").AsString();
}

void TCubeCompanionTables::mtbMemTableFieldDefAfterScroll(TnbmtMemTable&) {
    // The refresh is skipped while the layout table's controls are disabled, as during
    // CaptureLayout's bulk inserts, and while the custom-totals table is closed or not in browse
    // state.
    if (!m_fieldDef.ControlsDisabled() && m_fieldDefCustomize.Active() &&
        m_fieldDefCustomize.State() == memtable::TmtbDataSetState::dsBrowse)
        m_fieldDefCustomize.Refresh();
}

void TCubeCompanionTables::RemoveAllRecords() {
    m_fieldDef.RemoveAllRecords();
    m_fieldDefCustomize.RemoveAllRecords();
    m_cubeData.RemoveAllRecords();
}

void TCubeCompanionTables::CaptureLayout(const pivot::TPivotDefinition& definition) {
    // Cancel drops any unposted edit first, so the removal and the inserts start from a clean
    // state.
    m_fieldDef.Cancel();
    m_fieldDef.RemoveAllRecords();
    // With controls disabled, each insert's move of the current row skips the custom-totals
    // refresh in the after-scroll handler.
    m_fieldDef.DisableControls();
    try {
        for (const pivot::TPivotField& field : definition.fields) {
            m_fieldDef.Insert();
            m_fieldDef.FieldByName("FieldName").SetAsString(field.columnName);
            m_fieldDef.FieldByName("Visible").SetAsBoolean(field.visible);
            m_fieldDef.FieldByName("Area").SetAsInteger(static_cast<int>(field.area));
            m_fieldDef.FieldByName("AreaIndex").SetAsInteger(field.areaIndex);
            m_fieldDef.FieldByName("Width").SetAsInteger(field.width);
            m_fieldDef.FieldByName("Caption").SetAsString(field.DisplayCaption());
            m_fieldDef.FieldByName("SummaryType").SetAsString(SummaryTypeToText(field.summaryKind));
            if (field.displayFormat.empty())
                m_fieldDef.FieldByName("DisplayFormat").Clear();
            else
                m_fieldDef.FieldByName("DisplayFormat").SetAsString(field.displayFormat);
            m_fieldDef.Post();
        }
    } catch (...) {
        m_fieldDef.Cancel();
        m_fieldDef.EnableControls();
        throw;
    }
    m_fieldDef.EnableControls();
    m_fieldDef.First();
    // This explicit call re-filters the custom totals for the new first row after the rebuild.
    mtbMemTableFieldDefAfterScroll(m_fieldDef);
}

} // namespace orv::cube

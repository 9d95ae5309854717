/*
 * Chooses the fields a save or load handles, by field kind, blob type and visibility against the
 * stream flags, and brackets each load and save with changes to the table's state. A load starts
 * with BeginLoad, which disables controls and index maintenance, and ends with EndLoad, which
 * rebuilds the indexes and restores the table. A save pairs BeginSave with EndSave in the same
 * way, and the filter state passes between them through wasFiltered. RecordsInCurrentOrder gives
 * the rows to write, and RecodeStructure rewrites the structure's texts.
 */
#include "memtable/TmtbCustomStreamFormat.h"

#include "memtable/TmtbCommon.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbIndex.h"

#include <exception>

namespace orv::memtable {

namespace {

// Aggregate fields never take part. With strictDataOnly set, only plain data fields can take part.
bool KindTakesPart(TmtbFieldKind kind, TmtbStreamFlags flags, bool strictDataOnly) {
    switch (kind) {
    case TmtbFieldKind::fkData:
        return flags & sfData;
    case TmtbFieldKind::fkInternalCalc:
        return !strictDataOnly && (flags & sfData);
    case TmtbFieldKind::fkCalculated:
        return !strictDataOnly && (flags & sfCalculated);
    case TmtbFieldKind::fkLookup:
        return !strictDataOnly && (flags & sfLookup);
    case TmtbFieldKind::fkAggregate:
        return false;
    }
    return false;
}

// Past the kind test, blob types also need sfBlobs and invisible fields need sfNonVisible.
bool TakesPart(const TmtbField& field, TmtbStreamFlags flags, bool strictDataOnly) {
    if (!KindTakesPart(field.FieldKind, flags, strictDataOnly))
        return false;
    if (IsBlobType(field.DataType()) && !(flags & sfBlobs))
        return false;
    if (!field.Visible && !(flags & sfNonVisible))
        return false;
    return true;
}

} // namespace

std::vector<int> TmtbCustomStreamFormat::SaveFields(const TnbmtMemTable& table) const {
    std::vector<int> fields;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (TakesPart(table.Field(i), SaveFlags, false))
            fields.push_back(i);
    return fields;
}

bool TmtbCustomStreamFormat::TakesPartInLoad(const TmtbField& field) const {
    // A load without sfFieldKind reads plain data fields only.
    return TakesPart(field, LoadFlags, !(LoadFlags & sfFieldKind));
}

void TmtbCustomStreamFormat::BeginLoad(TnbmtMemTable& table) {
    table.DisableControls();
    table.m_loading = true;
    // Indexes are left out while records arrive and are rebuilt once in EndLoad.
    table.m_indexesEnabled = false;
    table.Progress(0, TmtbProgressCode::mtpcLoad);
}

void TmtbCustomStreamFormat::EndLoad(TnbmtMemTable& table) {
    table.m_indexesEnabled = true;
    std::exception_ptr failure;
    if (table.Active()) {
        // A failed rebuild is held back until controls, progress and the loading state are
        // restored, and is then rethrown at the end.
        try {
            table.RebuildIndexes();
        } catch (...) {
            failure = std::current_exception();
        }
        table.First();
    }
    table.EnableControls();
    table.Progress(100, TmtbProgressCode::mtpcLoad);
    table.m_loading = false;
    if (table.Active())
        table.Refresh();
    if (failure)
        std::rethrow_exception(failure);
}

void TmtbCustomStreamFormat::BeginSave(TnbmtMemTable& table, bool suspendFilter,
                                       bool& wasFiltered) {
    table.DisableControls();
    table.m_saving = true;
    table.Progress(0, TmtbProgressCode::mtpcSave);
    // Holds the filter state from before the save, for EndSave to put back.
    wasFiltered = table.m_filtered;
    if (suspendFilter)
        table.m_filtered = false;
}

void TmtbCustomStreamFormat::EndSave(TnbmtMemTable& table, bool wasFiltered) {
    table.m_filtered = wasFiltered;
    table.m_saving = false;
    table.Progress(100, TmtbProgressCode::mtpcSave);
    table.EnableControls();
}

void TmtbCustomStreamFormat::ClearStructure(TnbmtMemTable& table) {
    // The table is closed before the definitions and field objects it uses are removed.
    table.Close();
    table.m_fieldDefs.clear();
    table.DropFieldObjects();
}

TmtbField& TmtbCustomStreamFormat::AddLoadedField(TnbmtMemTable& table, const TmtbFieldDef& def) {
    table.m_fieldDefs.push_back(def);
    // Of the definition's flags, only Required is copied to the field here.
    TmtbField& field = table.DeclareField(def.name, def.type, def.size);
    field.Required = def.required;
    return field;
}

bool TmtbCustomStreamFormat::RecordsInCurrentOrder(TnbmtMemTable& table, bool applyFilter,
                                                   std::vector<uint32_t>& ids) {
    table.Settle();
    ids.clear();
    // Filtering applies only when the caller asks for it, the table is filtered and a filter
    // handler is set.
    const bool filtering = applyFilter && table.m_filtered && table.OnFilterRecord;
    // With no index and no filter, storage order is the order, so the caller walks rows 0 to n - 1
    // itself.
    if (!table.m_currentIndex && !filtering)
        return true;
    const int count = table.CurrentCount();
    ids.reserve(static_cast<size_t>(count));
    // Walks the current positions in order and maps each one to its storage id, skipping records
    // the filter rejects.
    for (int p = 0; p < count; ++p) {
        const uint32_t id = table.StorageIdAt(p);
        if (!filtering || table.PassesFilter(id))
            ids.push_back(id);
    }
    return false;
}

void TmtbCustomStreamFormat::RecodeStructure(
    TnbmtMemTable& table, const std::function<std::string(std::string_view)>& recode) {
    for (TmtbFieldDef& def : table.m_fieldDefs)
        def.name = recode(def.name);
    for (auto& field : table.m_fields) {
        field->m_name = recode(field->m_name);
        field->DisplayLabel = recode(field->DisplayLabel);
        field->EditMask = recode(field->EditMask);
        field->DefaultExpression = recode(field->DefaultExpression);
    }
    const auto recodeIndex = [&](TmtbIndexDef& def) {
        def.name = recode(def.name);
        def.fields = recode(def.fields);
    };
    // Index definitions are held both in the table's list and in each live index, so both copies
    // are recoded.
    for (TmtbIndexDef& def : table.m_indexDefs)
        recodeIndex(def);
    for (auto& index : table.m_indexes)
        recodeIndex(index->def);
}

void TmtbCustomStreamFormat::NoteAutoIncMax(TnbmtMemTable& table, int64_t value) {
    table.NoteAutoIncValue(value);
}

} // namespace orv::memtable

/*
 * Implements the table's structure handling, opening and closing, record clearing, format-based
 * load and save, and field value access. Field objects come either from DeclareField or are built
 * from m_fieldDefs at Open. Open checks the definitions, creates the column store, finds the
 * auto-increment field, builds the indexes and undoes all of this if index building throws. Field
 * reads take their value from the record under filter test, the edit buffer or the cursor record,
 * in that order. Column views first settle pending storage changes, remapping index ids and the
 * edited record's id.
 */
#include "memtable/TnbmtMemTable.h"

#include "memtable/TmtbCollation.h"
#include "memtable/TmtbCommon.h"
#include "memtable/TmtbConvert.h"
#include "memtable/TmtbCustomStreamFormat.h"
#include "memtable/TmtbEditState.h"
#include "memtable/TmtbErrors.h"
#include "memtable/TmtbIndex.h"

#include <algorithm>

namespace orv::memtable {

namespace {

// Upper limit on the definitions CopyStructureFrom accepts; the check runs after Close, so a
// refused copy still leaves the table closed.
constexpr size_t kMaxCopiedFieldDefs = 256;

} // namespace

TnbmtMemTable::TnbmtMemTable(std::string name)
    : m_name(std::move(name)), m_collation(std::make_unique<TmtbCollation>()) {}

TnbmtMemTable::~TnbmtMemTable() = default;

void TnbmtMemTable::SetLocaleName(std::string name) {
    // Only the collation object is replaced here; indexes that are already built are not rebuilt
    // by this call.
    m_collation = std::make_unique<TmtbCollation>(name);
}

void TnbmtMemTable::AddFieldDef(std::string name, TmtbFieldType type, int size, bool required) {
    // Precision starts at 0 for definitions added this way.
    m_fieldDefs.push_back({std::move(name), type, size, required, 0});
}

void TnbmtMemTable::AddIndexDef(std::string name, std::string fields, TmtbIndexOptions options) {
    m_indexDefs.push_back({std::move(name), std::move(fields), options});
}

TmtbField& TnbmtMemTable::DeclareField(std::string name, TmtbFieldType type, int size) {
    // The first declaration drops any field objects built from definitions, so declared and built
    // fields are never mixed.
    if (!m_declaredFields)
        m_fields.clear();
    m_declaredFields = true;
    m_fields.push_back(std::make_unique<TmtbField>(*this, std::move(name), type, size));
    // A field's index is always its position in m_fields.
    m_fields.back()->m_index = static_cast<int>(m_fields.size() - 1);
    return *m_fields.back();
}

// Case-insensitive linear search that returns the first match, so of two names differing only in
// case the earlier wins.
TmtbField* TnbmtMemTable::FindField(std::string_view name) {
    for (auto& field : m_fields)
        if (EqualsNoCase(field->FieldName(), name))
            return field.get();
    return nullptr;
}

TmtbField& TnbmtMemTable::FieldByName(std::string_view name) {
    if (TmtbField* field = FindField(name))
        return *field;
    throw EMemTableError(msg::FieldNotFound(m_name, name));
}

void TnbmtMemTable::DropFieldObjects() {
    m_fields.clear();
    m_declaredFields = false;
}

void TnbmtMemTable::BuildFieldObjects() {
    m_fields.clear();
    for (const auto& def : m_fieldDefs) {
        auto field = std::make_unique<TmtbField>(*this, def.name, def.type, def.size);
        // Required and Precision are carried over from the definition; other display properties
        // start at their defaults.
        field->Required = def.required;
        field->Precision = def.precision;
        field->m_index = static_cast<int>(m_fields.size());
        m_fields.push_back(std::move(field));
    }
}

void TnbmtMemTable::Open() {
    if (Active())
        return;
    // With declared fields, the definitions are rewritten from the field objects on every open, so
    // definitions edited while closed are overwritten.
    if (m_declaredFields) {
        m_fieldDefs.clear();
        for (const auto& field : m_fields)
            m_fieldDefs.push_back({field->FieldName(), field->DataType(), field->Size(),
                                   field->Required, field->Precision});
    }
    if (m_fieldDefs.empty())
        throw EMemTableError(std::string(msg::kNoFields));
    for (const auto& def : m_fieldDefs) {
        // Types are checked before any state changes, so a rejected type leaves the table closed;
        // a display name is available only for declared fields.
        if (!IsAcceptedType(def.type)) {
            const TmtbField* field = m_declaredFields ? FindField(def.name) : nullptr;
            throw EMemTableError(msg::UnsupportedDataType(
                def.name, field ? field->DisplayName() : def.name, static_cast<int>(def.type)));
        }
    }
    if (!m_declaredFields)
        BuildFieldObjects();
    m_store = std::make_unique<TmtbCommon>(m_fieldDefs);
    m_autoIncField = -1;
    // Only the first auto-increment field is tracked.
    for (const auto& field : m_fields) {
        if (field->DataType() == TmtbFieldType::ftAutoInc) {
            m_autoIncField = field->Index();
            break;
        }
    }
    ResetAutoInc();
    // The state is already dsBrowse, so Active() is true while the indexes are built.
    m_state = TmtbDataSetState::dsBrowse;
    try {
        BuildIndexes();
    } catch (...) {
        m_indexes.clear();
        m_store.reset();
        m_state = TmtbDataSetState::dsInactive;
        if (!m_declaredFields)
            m_fields.clear();
        throw;
    }
    SelectCurrentIndex();
    First();
    NotifyReset();
}

void TnbmtMemTable::Close() {
    if (!Active())
        return;
    m_edit.reset();
    m_indexes.clear();
    m_currentIndex = nullptr;
    m_store.reset();
    m_state = TmtbDataSetState::dsInactive;
    m_cursor = -1;
    m_bof = m_eof = true;
    // Declared field objects survive Close; those built from definitions are discarded and rebuilt
    // at the next Open.
    if (!m_declaredFields)
        m_fields.clear();
    NotifyReset();
}

void TnbmtMemTable::CheckActive() const {
    if (!Active())
        throw EMemTableError(std::string(msg::kDatasetClosed));
}

void TnbmtMemTable::ResetAutoInc() {
    // One below the minimum, so the first value is AutoIncMinValue (0 gives -1); the widening
    // avoids overflow for the smallest int.
    m_autoIncMax = int64_t(AutoIncMinValue) - 1;
}

void TnbmtMemTable::NoteAutoIncValue(const TmtbVariant& v) {
    // Only int64 values raise the maximum; nulls and other alternatives are ignored.
    if (const auto* i = std::get_if<int64_t>(&v))
        m_autoIncMax = std::max(m_autoIncMax, *i);
}

void TnbmtMemTable::CopyStructureFrom(const TmtbFieldDefs& source, TmtbCopyOptions options) {
    (void)options;
    Close();
    if (source.size() > kMaxCopiedFieldDefs)
        throw EMemTableError(std::string(msg::kTooManyFieldDefs));
    m_fieldDefs.clear();
    // Unlike Open, unaccepted types are dropped silently rather than raised.
    for (const auto& def : source)
        if (IsAcceptedType(def.type))
            m_fieldDefs.push_back(def);
    DropFieldObjects();
    m_autoIncField = -1;
    ResetAutoInc();
}

void TnbmtMemTable::CopyStructureFrom(const TnbmtMemTable& source, TmtbCopyOptions options) {
    if (&source == this)
        return;
    TmtbFieldDefs defs = source.m_fieldDefs;
    // A closed source with declared fields may hold outdated definitions, because they are
    // refreshed only at Open, so its field objects are read instead.
    if (source.m_declaredFields && !source.Active()) {
        defs.clear();
        for (const auto& field : source.m_fields)
            defs.push_back({field->FieldName(), field->DataType(), field->Size(), field->Required,
                            field->Precision});
    }
    CopyStructureFrom(defs, options);
    if (!source.m_declaredFields)
        return;
    // Declared fields of the source become declared fields here, so that their display
    // properties can be copied now rather than lost at the next open.
    BuildFieldObjects();
    m_declaredFields = true;
    if (!(options & mtcpoProperties))
        return;
    // Names are matched case-insensitively and the last namesake wins; fields with no namesake
    // keep their defaults.
    for (auto& field : m_fields) {
        const TmtbField* from = nullptr;
        for (const auto& candidate : source.m_fields)
            if (EqualsNoCase(candidate->FieldName(), field->FieldName()))
                from = candidate.get();
        if (!from)
            continue;
        field->EditMask = from->EditMask;
        field->ExplicitWidth = from->ExplicitWidth;
        field->DisplayLabel = from->DisplayLabel;
        field->Required = from->Required;
        field->ReadOnly = from->ReadOnly;
        field->Visible = from->Visible;
        field->DefaultExpression = from->DefaultExpression;
        field->DisplayFormat = from->DisplayFormat;
        field->Precision = from->Precision;
    }
}

void TnbmtMemTable::RemoveAllRecords() {
    // The 0 and 100 reports bracket the work even on a closed table, where only the edit state is
    // dropped.
    Progress(0, TmtbProgressCode::mtpcEmpty);
    DisableControls();
    m_edit.reset();
    if (Active()) {
        // Going back to browse ends any insert or edit, together with the edit reset above.
        m_state = TmtbDataSetState::dsBrowse;
        for (auto& index : m_indexes)
            index->ids.clear();
        m_store->Clear();
        m_cursor = -1;
        m_bof = m_eof = true;
    }
    EnableControls();
    Progress(100, TmtbProgressCode::mtpcEmpty);
}

void TnbmtMemTable::LoadThroughFormat(const std::string& fileName, TmtbCustomStreamFormat* format) {
    // Loading does not require an open table, but saving does.
    if (!format)
        throw EMemTableError(std::string(msg::kNoFormat));
    format->Load(*this, fileName);
}

void TnbmtMemTable::SaveThroughFormat(const std::string& fileName, TmtbCustomStreamFormat* format) {
    CheckActive();
    if (!format)
        throw EMemTableError(std::string(msg::kNoFormat));
    format->Save(*this, fileName);
}

void TnbmtMemTable::Progress(int percent, TmtbProgressCode code) {
    // The callback runs only when the flag for this code is set in ProgressFlags.
    if (OnProgress && (ProgressFlags & ProgressFlag(code)))
        OnProgress(*this, percent, code);
}

size_t TnbmtMemTable::StoredRecordCount() {
    return Active() ? m_store->LiveRecords() : 0;
}

void TnbmtMemTable::Settle() {
    std::vector<uint32_t> oldToNew;
    // Settle returns false when nothing moved, and then no remapping is needed.
    if (m_store->Settle(oldToNew)) {
        for (auto& index : m_indexes)
            index->Remap(oldToNew);
        // An inserted record has no storage id yet, so only an edited existing record is remapped.
        if (m_edit && !m_edit->inserting)
            m_edit->id = oldToNew[m_edit->id];
    }
}

TmtbColumnView TnbmtMemTable::Column(int fieldIndex) {
    CheckActive();
    // The view is taken after settling, so storage order matches the ids held by the indexes.
    Settle();
    return m_store->Columns()[fieldIndex].View();
}

TmtbVariant TnbmtMemTable::GetFieldValue(int fieldIndex) const {
    const TmtbField& field = *m_fields[fieldIndex];
    return convert::PublicFromPhysical(field.DataType(), field.Size(),
                                       GetPhysicalFieldValue(fieldIndex));
}

TmtbVariant TnbmtMemTable::GetPhysicalFieldValue(int fieldIndex) const {
    if (!Active())
        return {};
    TmtbVariant physical;
    // While the filter callback runs, fields read the record under test; otherwise they read the
    // edit buffer, then the cursor record, and an empty variant when there is none.
    if (m_filterRow >= 0)
        physical = m_store->Columns()[fieldIndex].Get(static_cast<uint32_t>(m_filterRow));
    else if (m_edit)
        physical = m_edit->buffer[fieldIndex];
    else if (m_cursor >= 0)
        physical = m_store->Columns()[fieldIndex].Get(StorageIdAt(m_cursor));
    return physical;
}

void TnbmtMemTable::SetFieldValue(int fieldIndex, const TmtbVariant& value) {
    if (!m_edit)
        throw EMemTableError(std::string(msg::kNotInEditMode));
    const TmtbField& field = *m_fields[fieldIndex];
    // Read-only fields can still be set while a format is loading the table.
    if (field.ReadOnly && !m_loading)
        throw EMemTableError(msg::FieldIsReadOnly(field.DisplayName()));
    m_edit->buffer[fieldIndex] =
        convert::PhysicalFromVariant(field.DataType(), field.Size(), value, field.FieldName());
}

TmtbVariant TnbmtMemTable::ValueAt(int position, int fieldIndex) const {
    // Out-of-range positions and a closed table give an empty variant, and TextAt gives an empty
    // string.
    if (!Active() || position < 0 || position >= CurrentCount())
        return {};
    const TmtbField& field = *m_fields[fieldIndex];
    return convert::PublicFromPhysical(field.DataType(), field.Size(),
                                       m_store->Columns()[fieldIndex].Get(StorageIdAt(position)));
}

std::string TnbmtMemTable::TextAt(int position, int fieldIndex) const {
    if (!Active() || position < 0 || position >= CurrentCount())
        return {};
    const TmtbField& field = *m_fields[fieldIndex];
    return convert::TextFromPhysical(field.DataType(), field.Size(),
                                     m_store->Columns()[fieldIndex].Get(StorageIdAt(position)));
}

} // namespace orv::memtable

#pragma once

#include "memtable/TmtbColumnView.h"
#include "memtable/TmtbField.h"
#include "memtable/TmtbFieldDefs.h"
#include "memtable/TmtbValue.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::memtable {

class TmtbCommon;
class TmtbIndex;
class TmtbCollation;
class TmtbCustomStreamFormat;

// Told about changes so that a bound view (a grid model) can follow the table. Positions
// are 0-based positions in the current index. While a filter is in force, or when many
// things change at once, only TableReset is sent.
class ImtbTableObserver {
public:
    virtual ~ImtbTableObserver() = default;
    virtual void TableReset() = 0;
    virtual void RecordInserted(int position) = 0;
    virtual void RecordChanged(int position) = 0;
    virtual void RecordDeleted(int position) = 0;
};

// An in-memory data set: typed fields, a cursor, insert/edit/post/delete, a filter
// callback, indexes, searching, and loading/saving through a stream format.
//
// Storage is column by column (see TmtbColumnView.h): records are appended to the columns
// as they are posted, and the row order (where insert placed them) is kept apart from the
// storage order until a column view is asked for. Inserting before the current record and
// deleting the current record cost amortised constant time when done at one place after
// another (as cube loading and refreshing do); a view then settles both in one pass.
//
// Not thread-safe: every call comes from one thread.
class TnbmtMemTable {
public:
    explicit TnbmtMemTable(std::string name = {});
    ~TnbmtMemTable();
    TnbmtMemTable(const TnbmtMemTable&) = delete;
    TnbmtMemTable& operator=(const TnbmtMemTable&) = delete;

    const std::string& Name() const { return m_name; }
    static std::string_view Version() { return "5.50"; }

    // --- structure -------------------------------------------------------------------
    // Definitions take effect at the next Open.
    TmtbFieldDefs& FieldDefs() { return m_fieldDefs; }
    const TmtbFieldDefs& FieldDefs() const { return m_fieldDefs; }
    void AddFieldDef(std::string name, TmtbFieldType type, int size = 0, bool required = false);
    TmtbIndexDefs& IndexDefs() { return m_indexDefs; }
    const TmtbIndexDefs& IndexDefs() const { return m_indexDefs; }
    void AddIndexDef(std::string name, std::string fields, TmtbIndexOptions options = 0);

    // Declared field objects survive Close; the table rebuilds its definitions from them
    // when it opens. Only while closed.
    TmtbField& DeclareField(std::string name, TmtbFieldType type, int size = 0);
    bool HasDeclaredFields() const { return m_declaredFields; }

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TmtbField& Field(int index) { return *m_fields[index]; }
    const TmtbField& Field(int index) const { return *m_fields[index]; }
    TmtbField& FieldByName(std::string_view name);
    TmtbField* FindField(std::string_view name);

    // Which index orders the cursor and saving: IndexFieldNames when set, else IndexName,
    // else the row order. Changing either on an open table switches at once.
    void SetIndexName(std::string name);
    const std::string& IndexName() const { return m_indexName; }
    void SetIndexFieldNames(std::string fields);
    const std::string& IndexFieldNames() const { return m_indexFieldNames; }

    int AutoIncMinValue = 0;
    // Positive: a load or save stops after this many records (then the matching
    // ...Completely flag is false).
    long long LoadLimit = -1;
    long long SaveLimit = -1;
    bool LoadedCompletely = true;
    bool SavedCompletely = true;
    TmtbProgressFlags ProgressFlags = ProgressFlag(TmtbProgressCode::mtpcLoad) |
                                      ProgressFlag(TmtbProgressCode::mtpcSave) |
                                      ProgressFlag(TmtbProgressCode::mtpcCopy);
    // QLocale name for text collation; empty means the user's default locale.
    void SetLocaleName(std::string name);

    // --- open state and cursor -------------------------------------------------------
    void Open();
    void Close();
    bool Active() const { return m_state != TmtbDataSetState::dsInactive; }
    TmtbDataSetState State() const { return m_state; }

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty();
    // Records in the current index; with a filter in force, the visible ones (a walk).
    int RecordCount();
    // 1-based position in the current index; -1 without a current record.
    int RecNo() const;

    // --- editing ---------------------------------------------------------------------
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Reads the view again (a changed filter condition takes effect).
    void Refresh();

    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    void AddObserver(ImtbTableObserver* observer);
    void RemoveObserver(ImtbTableObserver* observer);

    std::function<void(TnbmtMemTable&, bool& accept)> OnFilterRecord;
    std::function<void(TnbmtMemTable&)> OnNewRecord;
    std::function<void(TnbmtMemTable&)> AfterScroll;
    std::function<void(TnbmtMemTable&, int percent, TmtbProgressCode)> OnProgress;

    // --- table operations ------------------------------------------------------------
    // Copies definitions (and with mtcpoProperties the display properties of namesake
    // fields) from another table.
    void CopyStructureFrom(const TnbmtMemTable& source, TmtbCopyOptions options);
    // Copies column definitions of a source without field objects (a query result).
    void CopyStructureFrom(const TmtbFieldDefs& source, TmtbCopyOptions options);
    void RemoveAllRecords();
    void LoadThroughFormat(const std::string& fileName, TmtbCustomStreamFormat* format);
    void SaveThroughFormat(const std::string& fileName, TmtbCustomStreamFormat* format);

    // Finds the first record (in the order of the current index) whose fields, named by
    // "A;B;...", equal the values; it becomes the current record.
    bool LocateRow(std::string_view fieldNames, const std::vector<TmtbVariant>& values,
                   TmtbLocateOptions options = 0);
    bool LocateRow(std::string_view fieldNames, const TmtbVariant& value,
                   TmtbLocateOptions options = 0);

    // Compares two non-null values of a field's type (-1, 0, 1).
    int CompareFieldValues(TmtbFieldType type, const TmtbVariant& a, const TmtbVariant& b,
                           TmtbCompareOptions options);

    // --- whole-column access ---------------------------------------------------------
    // Record count of the store (filter not applied); settles pending changes.
    size_t StoredRecordCount();
    TmtbColumnView Column(int fieldIndex);

    // Reading by position in the current index without moving the cursor (for views).
    TmtbVariant ValueAt(int position, int fieldIndex) const;
    std::string TextAt(int position, int fieldIndex) const;
    bool IsVisibleAt(int position);
    int IndexCount() const; // records in the current index, filter not applied

private:
    friend class TmtbField;
    friend class TmtbCustomStreamFormat;
    friend class TmtbBulkAppend;

    struct TEditState;

    void CheckActive() const;
    void CheckBrowse();
    void BuildFieldObjects();
    void BuildIndexes();
    void SelectCurrentIndex();
    TmtbIndex* FindIndexByName(std::string_view name) const;
    uint32_t StorageIdAt(int position) const;
    int CurrentCount() const;
    bool PassesFilter(uint32_t storageId);
    bool SeekVisible(int from, int step);
    void AfterMove(bool notify);
    void StartNewRecord(bool append);
    void NotifyReset();
    void NotifyInserted(int position);
    void NotifyChanged(int position);
    void NotifyDeleted(int position);
    void Progress(int percent, TmtbProgressCode code);
    std::vector<int> ResolveFieldList(std::string_view fieldNames);
    int PositionOfStorageId(uint32_t id) const;
    void CheckUniqueIndexes(uint32_t selfId, const std::vector<TmtbVariant>& record);
    void RebuildIndexes();
    void ResetAutoInc();
    void NoteAutoIncValue(const TmtbVariant& v);
    void DropFieldObjects();
    void Settle();

    // Field access (used by TmtbField)
    TmtbVariant GetFieldValue(int fieldIndex) const;
    TmtbVariant GetPhysicalFieldValue(int fieldIndex) const;
    void SetFieldValue(int fieldIndex, const TmtbVariant& value);

    std::string m_name;
    TmtbFieldDefs m_fieldDefs;
    TmtbIndexDefs m_indexDefs;
    std::vector<std::unique_ptr<TmtbField>> m_fields;
    bool m_declaredFields = false;
    std::string m_indexName;
    std::string m_indexFieldNames;

    std::unique_ptr<TmtbCommon> m_store;
    std::vector<std::unique_ptr<TmtbIndex>> m_indexes;
    TmtbIndex* m_currentIndex = nullptr; // null: the row-order index
    std::unique_ptr<TmtbCollation> m_collation;

    TmtbDataSetState m_state = TmtbDataSetState::dsInactive;
    int m_cursor = -1; // position in the current index
    bool m_bof = true;
    bool m_eof = true;
    bool m_filtered = false;
    int m_disableCount = 0;
    bool m_pendingReset = false;
    std::vector<ImtbTableObserver*> m_observers;
    std::unique_ptr<TEditState> m_edit;
    int64_t m_filterRow = -1; // storage id read by fields while the filter runs

    int m_autoIncField = -1;
    int64_t m_autoIncMax = -1;
    bool m_loading = false; // a format is filling the table
    bool m_saving = false;
    bool m_indexesEnabled = true;
};

} // namespace orv::memtable

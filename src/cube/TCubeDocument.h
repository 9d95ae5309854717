#pragma once

#include "cube/CubeTexts.h"
#include "cube/TCubeCompanionTables.h"
#include "cube/TCubeLoadSession.h"
#include "memtable/TnbmtMemTable.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"
#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::cube {

// Told about changes of a cube document, so that windows can follow it. Calls come from the
// thread that owns the document, after the change.
class ICubeDocumentObserver {
public:
    virtual ~ICubeDocumentObserver() = default;
    // The rows or columns of the data table changed (load, refresh, clear, open, or any edit
    // of the table): the engine reads the new table; compute again through Engine().
    virtual void CubeDataChanged() {}
    // The document replaced the pivot definition (ResetPivotFields, SetDefinition).
    virtual void CubeDefinitionChanged() {}
    // Every pivot field was made anew (ResetPivotFields) or dropped (ClearCube), after
    // CubeDefinitionChanged: whatever a window keeps about fields starts again.
    virtual void CubeFieldsReset() {}
    // CurrentCubeName or CubeModified changed.
    virtual void CubeStateChanged() {}
};

// The cube a user works on, apart from any window: the data table mtbMemTableMain, its three
// companion tables, the pivot definition and the pivot engine over the table, the cube's name,
// modified flag and file paths. The main window and orvalon-cli both work on one.
//
// The engine never reads a table that changed under it: every change of mtbMemTableMain,
// made through the document or directly on the table, drops the engine's view of the table's
// columns at once (the document watches the table), and Engine() takes a fresh view before
// it hands the engine out. So hold the engine only for one computation and ask Engine()
// again after a change.
//
// Not thread-safe: one owning thread (a load's fetching runs elsewhere, see TCubeLoader).
class TCubeDocument : private memtable::ImtbTableObserver {
public:
    TCubeDocument();
    ~TCubeDocument() override;
    TCubeDocument(const TCubeDocument&) = delete;
    TCubeDocument& operator=(const TCubeDocument&) = delete;

    // --- tables ----------------------------------------------------------------------
    memtable::TnbmtMemTable& mtbMemTableMain() { return m_main; }
    memtable::TnbmtMemTable& mtbMemTableFieldDef() { return m_companions.mtbMemTableFieldDef(); }
    memtable::TnbmtMemTable& mtbMemTableFieldDefCustomize() {
        return m_companions.mtbMemTableFieldDefCustomize();
    }
    memtable::TnbmtMemTable& mtbMemTableCubeData() { return m_companions.mtbMemTableCubeData(); }
    TCubeCompanionTables& CompanionTables() { return m_companions; }
    // The one stream format object every cube file is read and written with.
    memtable::TnbmtMemTableCSVStreamFormat& StreamFormat() { return m_format; }

    // --- pivot definition and engine ----------------------------------------------------
    const pivot::TPivotDefinition& Definition() const { return m_definition; }
    void SetDefinition(pivot::TPivotDefinition definition);
    // The engine over the current table (never null; over an empty source while the table is
    // closed). Valid until the next change of the table.
    pivot::TPivotEngine& Engine();

    // --- document state --------------------------------------------------------------
    const std::string& CurrentCubeName() const { return m_currentCubeName; }
    void SetCurrentCubeName(std::string name);
    bool CubeModified() const { return m_cubeModified; }
    void SetCubeModified(bool modified);
    // Full paths of the cube's data file and of the layout last opened or saved (empty when
    // none); the companion files follow from them.
    const std::string& CubeFileName() const { return m_cubeFileName; }
    void SetCubeFileName(std::string path) { m_cubeFileName = std::move(path); }
    const std::string& LayoutFileName() const { return m_layoutFileName; }
    void SetLayoutFileName(std::string path) { m_layoutFileName = std::move(path); }

    // --- operations ------------------------------------------------------------------
    // Empties the data table and the companion tables (they keep their columns) and drops
    // every pivot field; CubeModified becomes false. The name stays.
    void ClearCube();
    // One hidden filter-area pivot field per column of the data table, in column order, bound
    // by name and captioned with the column's display label; integer columns get
    // "#0,0;-#0,0; ", floating-point and decimal columns "#0,0.00##;-#0,0.00##; ", others no
    // format. Then CaptureLayout.
    void ResetPivotFields();
    // Rebuilds the layout table from the pivot definition.
    void CaptureLayout();

    // QueryName of the data table's current row (the query a refresh reruns); empty without
    // rows. Raises the table's error when the cube has no QueryName column.
    std::string CurrentQueryName();

    // Runs a whole load on the calling thread: fetches (concurrently, see TCubeLoader) and
    // applies every database's rows in list order (TCubeLoadSession), reporting status,
    // progress and per-database errors in list order. "Loading cube" is reported before the
    // fields of a full load are reset.
    TCubeLoadSummary LoadCube(const TCubeLoadJob& job, ICubeLoadReport* report = nullptr,
                              TCubeLoadProgress* progress = nullptr);

    // Reads a cube data file into the data table (the file's columns replace the table's)
    // and resets the pivot fields. The name, path and modified flag are the caller's. A file
    // that cannot be read raises its error and leaves no cube: the data table closed, no
    // fields, the companion tables empty, not modified.
    void OpenCubeData(const std::string& path);
    // Writes the data table to a file through the table's atomic save, as the companion files
    // are written: to a new file beside it, renamed over the old one only when complete, so a
    // failed save leaves the old file whole; a link keeps leading to the file it names, which
    // keeps its permissions.
    void SaveCubeData(const std::string& path);

    void AddObserver(ICubeDocumentObserver* observer);
    void RemoveObserver(ICubeDocumentObserver* observer);

private:
    friend class TCubeLoadSession;

    // memtable::ImtbTableObserver: any change of the data table.
    void TableReset() override;
    void RecordInserted(int position) override;
    void RecordChanged(int position) override;
    void RecordDeleted(int position) override;

    // Drops the engine's view of the table at once (before the table changes); Engine() takes
    // a fresh one.
    void InvalidateSource();
    void DataTableChanged();
    void NotifyStateChanged();
    void NotifyDefinitionChanged();
    void NotifyFieldsReset();

    memtable::TnbmtMemTable m_main{"mtbMemTableMain"};
    TCubeCompanionTables m_companions;
    memtable::TnbmtMemTableCSVStreamFormat m_format;
    pivot::TPivotDefinition m_definition;
    std::unique_ptr<pivot::TPivotEngine> m_engine;
    bool m_sourceStale = true;
    bool m_takingSource = false;
    std::string m_currentCubeName{kUntitledCubeName};
    bool m_cubeModified = false;
    std::string m_cubeFileName;
    std::string m_layoutFileName;
    std::vector<ICubeDocumentObserver*> m_observers;
};

} // namespace orv::cube

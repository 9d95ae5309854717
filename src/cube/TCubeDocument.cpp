/*
 * Holds the cube document's logic. It watches its own data table, and each change the table
 * reports marks the engine's source stale, detaches the engine from the old columns and tells the
 * document's observers. Engine() creates the engine on first use and takes a fresh source only
 * when the old one is stale; m_takingSource makes table reports during that take count for
 * nothing. The setters for definition and state notify observers, and ClearCube, ResetPivotFields
 * and OpenCubeData rebuild or drop the pivot fields together with the layout table. LoadCube runs
 * a loader whose per-database outcomes a session applies to this document.
 */
#include "cube/TCubeDocument.h"

#include "cube/CubeTexts.h"
#include "cube/TCubeLoader.h"
#include "pivot/MemTablePivotSource.h"

#include <algorithm>

namespace orv::cube {

TCubeDocument::TCubeDocument() {
    // The document registers itself with its own data table, and the destructor unregisters it, so
    // the table never reports to a document that is gone.
    m_main.AddObserver(this);
}

TCubeDocument::~TCubeDocument() {
    m_main.RemoveObserver(this);
}

// --- engine --------------------------------------------------------------------------

void TCubeDocument::InvalidateSource() {
    m_sourceStale = true;
    // An engine someone still holds must not read the old columns either.
    if (m_engine)
        m_engine->SetSource(pivot::TPivotSource{});
}

pivot::TPivotEngine& TCubeDocument::Engine() {
    if (!m_engine)
        m_engine = std::make_unique<pivot::TPivotEngine>(pivot::TPivotSource{});
    if (m_sourceStale) {
        // Taking the columns settles the table, which tells no observer; still, a change
        // reported while the view is taken must not count as a change after it.
        m_takingSource = true;
        pivot::TPivotSource source;
        // A closed table yields an empty source, so the engine still exists but sees no columns.
        if (m_main.Active())
            source = pivot::MakePivotSource(m_main);
        m_takingSource = false;
        m_engine->SetSource(std::move(source));
        m_sourceStale = false;
    }
    return *m_engine;
}

void TCubeDocument::DataTableChanged() {
    // A change reported while the source is being taken would only mark the fresh view stale
    // again, so it is ignored.
    if (m_takingSource)
        return;
    InvalidateSource();
    // The observer list is copied first, so an observer that adds or removes itself during the
    // call cannot break the loop.
    for (auto* observer : std::vector(m_observers))
        observer->CubeDataChanged();
}

void TCubeDocument::TableReset() {
    DataTableChanged();
}
void TCubeDocument::RecordInserted(int) {
    DataTableChanged();
}
void TCubeDocument::RecordChanged(int) {
    DataTableChanged();
}
void TCubeDocument::RecordDeleted(int) {
    DataTableChanged();
}

// --- definition and state ------------------------------------------------------------

void TCubeDocument::SetDefinition(pivot::TPivotDefinition definition) {
    m_definition = std::move(definition);
    NotifyDefinitionChanged();
}

void TCubeDocument::SetCurrentCubeName(std::string name) {
    // Setting the same name again sends no notification, and SetCubeModified follows the same
    // rule.
    if (name == m_currentCubeName)
        return;
    m_currentCubeName = std::move(name);
    NotifyStateChanged();
}

void TCubeDocument::SetCubeModified(bool modified) {
    if (modified == m_cubeModified)
        return;
    m_cubeModified = modified;
    NotifyStateChanged();
}

void TCubeDocument::NotifyStateChanged() {
    for (auto* observer : std::vector(m_observers))
        observer->CubeStateChanged();
}

void TCubeDocument::NotifyDefinitionChanged() {
    for (auto* observer : std::vector(m_observers))
        observer->CubeDefinitionChanged();
}

void TCubeDocument::NotifyFieldsReset() {
    for (auto* observer : std::vector(m_observers))
        observer->CubeFieldsReset();
}

void TCubeDocument::AddObserver(ICubeDocumentObserver* observer) {
    m_observers.push_back(observer);
}

void TCubeDocument::RemoveObserver(ICubeDocumentObserver* observer) {
    std::erase(m_observers, observer);
}

// --- operations ----------------------------------------------------------------------

void TCubeDocument::ClearCube() {
    // The engine is cut off from the old columns before the table is emptied.
    InvalidateSource();
    m_main.Cancel();
    m_main.RemoveAllRecords();
    m_companions.RemoveAllRecords();
    m_definition.fields.clear();
    NotifyDefinitionChanged();
    NotifyFieldsReset();
    SetCubeModified(false);
}

void TCubeDocument::ResetPivotFields() {
    // The fields are rebuilt from the current source while the options of the previous definition
    // are kept. Each field whose column still exists in the table takes that column's display name
    // as its caption.
    pivot::TPivotDefinition definition = pivot::TPivotDefinition::FromSource(Engine().Source());
    definition.options = m_definition.options;
    for (auto& field : definition.fields)
        if (const memtable::TmtbField* column = m_main.FindField(field.columnName))
            field.caption = column->DisplayName();
    m_definition = std::move(definition);
    // Observers hear of the new definition even when capturing the layout fails, because
    // m_definition has already been replaced.
    try {
        CaptureLayout();
    } catch (...) {
        NotifyDefinitionChanged();
        NotifyFieldsReset();
        throw;
    }
    NotifyDefinitionChanged();
    NotifyFieldsReset();
}

void TCubeDocument::CaptureLayout() {
    m_companions.CaptureLayout(m_definition);
}

std::string TCubeDocument::CurrentQueryName() {
    // A closed table, or one without a current row, gives an empty name instead of reading a
    // field.
    if (!m_main.Active() || m_main.RecNo() < 0)
        return {};
    return m_main.FieldByName("QueryName").AsString();
}

// --- loading -------------------------------------------------------------------------

namespace {

// Applies each database as it is handed over, on the thread that runs the loader.
class TDocumentLoadObserver : public ICubeLoadObserver {
public:
    TDocumentLoadObserver(TCubeLoadSession& session, ICubeLoadReport* report)
        : m_session(session), m_report(report) {}

    void LoadStatus(const std::string& text) override {
        if (m_report)
            m_report->LoadStatus(text);
    }
    void LoadProgress(long long position, long long maximum, long long) override {
        if (m_report)
            m_report->LoadProgress(position, maximum);
    }
    void DatabaseLoaded(TCubeDatabaseOutcome outcome) override {
        // The session applies the outcome at once and returns an error only for a database that
        // failed, which is then passed to the report.
        const auto error = m_session.Apply(std::move(outcome));
        if (error && m_report)
            m_report->DatabaseFailed(*error);
    }
    // The cancel flag is kept for Finish, which needs to know whether the load ran to its end.
    void LoadFinished(bool cancelled) override { m_cancelled = cancelled; }

    bool Cancelled() const { return m_cancelled; }

private:
    TCubeLoadSession& m_session;
    ICubeLoadReport* m_report;
    bool m_cancelled = false;
};

} // namespace

TCubeLoadSummary TCubeDocument::LoadCube(const TCubeLoadJob& job, ICubeLoadReport* report,
                                         TCubeLoadProgress* progress) {
    TCubeLoadSession session(*this, job);
    TDocumentLoadObserver observer(session, report);
    // Run returns only after the load ends, and DatabaseLoaded applies each outcome through the
    // session on this thread while the load runs.
    TCubeLoader(job).Run(observer, progress);
    // A refresh reports no "Loading cube" status; a full load reports it before Finish resets the
    // fields.
    if (!job.refresh && report)
        report->LoadStatus(std::string(kLoadingCube));
    return session.Finish(observer.Cancelled());
}

// --- files ---------------------------------------------------------------------------

void TCubeDocument::OpenCubeData(const std::string& path) {
    // The source is dropped before the load, so the engine cannot read columns that the file is
    // replacing.
    InvalidateSource();
    try {
        m_main.LoadThroughFormat(path, &m_format);
    } catch (...) {
        // A load that fails half way leaves some of the file's rows: saved under the cube's
        // name they would replace a whole cube with part of another. No cube is safer.
        m_main.Close();
        m_definition.fields.clear();
        m_companions.RemoveAllRecords();
        NotifyDefinitionChanged();
        NotifyFieldsReset();
        SetCubeModified(false);
        throw;
    }
    // Only a load that succeeds reaches this point, and it then builds the pivot fields from the
    // file's columns.
    ResetPivotFields();
}

void TCubeDocument::SaveCubeData(const std::string& path) {
    // The table's save is atomic itself, and follows a link to the file it names.
    m_main.SaveThroughFormat(path, &m_format);
}

} // namespace orv::cube

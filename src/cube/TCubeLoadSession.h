#pragma once

#include "cube/TCubeLoadJob.h"
#include "cube/TCubeLoader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace orv::cube {

class TCubeDocument;

// One database that could not be loaded, with the error's own message.
struct TCubeDatabaseError {
    TCubeSourceDatabase database;
    std::string message;
    // The text of its error box: "Can't connect to database <path>", CR LF, the message.
    std::string BoxText() const;
};

struct TCubeLoadSummary {
    int databasesLoaded = 0;                // flagged databases whose rows went into the cube
    std::vector<TCubeDatabaseError> errors; // in list order
    std::size_t rowsAdded = 0;
    bool cancelled = false;
};

// Status, progress and error boxes of a load the document runs itself, in list order.
class ICubeLoadReport {
public:
    virtual ~ICubeLoadReport() = default;
    virtual void LoadStatus(const std::string& text) { (void)text; }
    virtual void LoadProgress(long long position, long long maximum) {
        (void)position;
        (void)maximum;
    }
    virtual void DatabaseFailed(const TCubeDatabaseError& error) { (void)error; }
};

// Puts the outcomes of a load into a document, one database at a time in list order, on the
// thread that owns the document (a window receives the outcomes from the loader's thread and
// applies them here; TCubeDocument::LoadCube does both on one thread).
//
// Full load: the first database that answers empties the cube (ClearCube) and gives it its
// structure: the result columns, then DataBaseAlias (String 25) and QueryName (String 50).
// So a load in which no database answers leaves the cube as it was. Later databases fill the
// columns of the same names (letter case ignored); their other columns are ignored, cube
// columns they lack stay NULL; a value converts to the cube column's type.
// Refresh: the structure stays; a database's old rows (DataBaseAlias equal to its alias,
// letter case significant) are deleted only when its new rows are ready.
// Either way a database's rows are placed before the first row of the table, the last row
// first, as a run of inserts before the current row places them: after a full load the
// table holds the rows in the exact reverse of the fetch order.
// A database whose rows cannot go in (a conversion error, too many columns, a cube without
// DataBaseAlias on a refresh) adds none of them and is reported like a failed connection.
class TCubeLoadSession {
public:
    TCubeLoadSession(TCubeDocument& document, const TCubeLoadJob& job);
    // Without Finish (an error escaped the load) the table's controls are attached again and
    // CubeModified stays as it was.
    ~TCubeLoadSession();
    TCubeLoadSession(const TCubeLoadSession&) = delete;
    TCubeLoadSession& operator=(const TCubeLoadSession&) = delete;

    // Applies one flagged database's outcome; returns its error when it added nothing.
    std::optional<TCubeDatabaseError> Apply(TCubeDatabaseOutcome outcome);
    // Ends the load: CubeModified becomes true; after a full load the pivot fields are reset
    // from the table's columns (ResetPivotFields). When no database answered, the cube stays
    // as it was, flag and arrangement included.
    TCubeLoadSummary Finish(bool cancelled);

    const TCubeLoadSummary& Summary() const { return m_summary; }

private:
    void TakeStructure(const TCubeFetchedRows& rows);
    void DeleteRowsOfAlias(const std::string& alias);

    TCubeDocument& m_document;
    bool m_refresh;
    std::string m_queryName;
    bool m_structureTaken = false;
    bool m_finished = false;
    TCubeLoadSummary m_summary;
};

} // namespace orv::cube

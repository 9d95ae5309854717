#pragma once

#include "cube/TCubeFetchedRows.h"
#include "cube/TCubeLoadJob.h"

#include <atomic>
#include <memory>
#include <string>

namespace orv::cube {

// Progress and cancellation of a load, shared between the thread that runs it and the one
// that may cancel it (any thread may call Cancel).
class TCubeLoadProgress {
public:
    void Cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool IsCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // For the next load of whoever reuses the object.
    void Reset() { m_cancelled.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
};

// What became of one flagged database.
struct TCubeDatabaseOutcome {
    TCubeSourceDatabase database;
    // All rows the query returned, in its order; null when the database failed or the load
    // was cancelled before it was complete.
    std::unique_ptr<TCubeFetchedRows> rows;
    // The error's own message when it failed (the client's text, or one of CubeTexts.h).
    std::string error;
    bool Succeeded() const { return rows != nullptr; }
};

// Told what a load does. Every call comes from the thread that runs TCubeLoader::Run, in
// the order of the database list, whatever order the databases answer in.
class ICubeLoadObserver {
public:
    virtual ~ICubeLoadObserver() = default;
    // "Loading %s of %s databases" for every row of the list, flagged or not, in order.
    virtual void LoadStatus(const std::string& text) { (void)text; }
    // Rows fetched so far: `position` from the database whose turn it is, with `maximum` 0
    // while its row count is not known yet and the row count once it is complete; `total`
    // from all databases of the load, the ones fetched ahead of their turn included.
    virtual void LoadProgress(long long position, long long maximum, long long total) {
        (void)position;
        (void)maximum;
        (void)total;
    }
    // One flagged database answered or failed, in list order. Ownership of the rows passes
    // to the observer.
    virtual void DatabaseLoaded(TCubeDatabaseOutcome outcome) = 0;
    // The load ended (after the last database, or early when cancelled: databases not yet
    // handed over add nothing).
    virtual void LoadFinished(bool cancelled) { (void)cancelled; }
};

// Runs a load job: connects to every flagged database of the list (up to
// job.concurrentFetches at the same time, each on a thread and attachment of its own), runs
// the query with its saved parameter values, fetches all rows and hands each database's
// outcome to the observer in list order. Touches neither the configuration store nor any
// cube table, so Run may be called on any thread; the observer is called on that thread.
//
// Connection: the database path as given (a plain path attaches in embedded mode,
// "host:/path" goes through a server), login and password of the row, character set
// ISO8859_1, the client's default transaction, which is rolled back when the rows are in.
//
// Cancel: databases already handed over stay handed over; the ones being fetched stop at
// their next row and add nothing; Run returns after LoadFinished(true).
class TCubeLoader {
public:
    explicit TCubeLoader(TCubeLoadJob job);

    void Run(ICubeLoadObserver& observer, TCubeLoadProgress* progress = nullptr);

    const TCubeLoadJob& Job() const { return m_job; }

    // Fetches one database on the calling thread (the unit of work of Run). Throws the
    // client's error or ECubeError.
    static TCubeFetchedRows FetchDatabase(const TCubeLoadJob& job,
                                          const TCubeSourceDatabase& database,
                                          std::atomic<long long>* rowCounter = nullptr,
                                          const TCubeLoadProgress* progress = nullptr);

private:
    TCubeLoadJob m_job;
};

} // namespace orv::cube

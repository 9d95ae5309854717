#pragma once

#include "cube/TCubeLoadSession.h"
#include "cube/TCubeLoader.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orv::cube {

class TCubeDocument;

// Runs a load for a window: the databases are fetched on a thread of the runner's own while
// the window's event loop goes on, and each database's rows go into the document on the
// runner's thread (the document's), in list order, as the event loop delivers them. Status,
// progress, error boxes and the end arrive as signals on that thread, in list order.
//
// A receiver of DatabaseFailed may open a modal message box: databases arriving meanwhile
// wait until it returns, so the boxes come one after the other in list order. Progress
// reports are merged: the receiver sees the latest one, not every row.
//
// The document must not be changed by anyone else while a load runs. Destroying the runner
// cancels a load under way and waits for its fetches to stop.
class TCubeLoadRunner : public QObject {
    Q_OBJECT
public:
    explicit TCubeLoadRunner(TCubeDocument& document, QObject* parent = nullptr);
    ~TCubeLoadRunner() override;

    // Starts a load; false (and nothing happens) while another one runs. Raises when no
    // thread can be started (and no load runs then).
    bool Start(TCubeLoadJob job);
    // Stops the load after the databases already in: the ones being fetched add nothing.
    void Cancel();
    bool IsRunning() const { return m_session != nullptr; }
    bool IsRefresh() const { return m_refresh; }
    // The outcome of the last load that finished.
    const TCubeLoadSummary& Summary() const { return m_summary; }

    // Fetches the databases of a load, on the runner's thread: TCubeLoader's Run. An error it
    // raises ends the load and is LoadFinished's failure. Replace it only while no load runs
    // (tests give one that fails as a whole).
    std::function<void(const TCubeLoadJob&, ICubeLoadObserver&, TCubeLoadProgress&)> RunLoader;

Q_SIGNALS:
    void LoadStatus(const QString& text);
    // Rows fetched from the database whose turn it is (maximum 0 while its count is not
    // known) and from all databases of the load so far.
    void LoadProgress(qint64 position, qint64 maximum, qint64 total);
    // One database added nothing: the text of its error box and its alias.
    void DatabaseFailed(const QString& boxText, const QString& aliasName);
    // The load ended: CubeModified is set and, after a full load, the fields are reset.
    // failure is the message of an error that ended the load early (empty when none); the
    // databases already in stay in the cube.
    void LoadFinished(bool cancelled, const QString& failure);

private:
    class TThreadObserver;

    void OutcomeArrived(std::shared_ptr<TCubeDatabaseOutcome> outcome);
    void ThreadFinished(bool cancelled, const QString& failure);
    void PostProgress();
    // Puts the waiting databases into the document and ends the load once the thread is done.
    void Pump();
    void FinishLoad();
    void StopThread();

    TCubeDocument& m_document;
    std::unique_ptr<TCubeLoadSession> m_session;
    std::unique_ptr<TThreadObserver> m_observer;
    TCubeLoadProgress m_progress;
    std::thread m_thread;
    bool m_refresh = false;
    TCubeLoadSummary m_summary;

    std::deque<std::shared_ptr<TCubeDatabaseOutcome>> m_pending;
    bool m_threadFinished = false;
    bool m_cancelled = false;
    QString m_failure; // an error that ended the loader early
    bool m_reporting = false;
    // The latest progress report, taken and read as one: its figures belong together.
    struct TProgressFigures {
        long long position = 0;
        long long maximum = 0;
        long long total = 0;
    };
    std::mutex m_progressMutex;
    TProgressFigures m_progressFigures;
    std::atomic<bool> m_progressPosted{false};
};

} // namespace orv::cube

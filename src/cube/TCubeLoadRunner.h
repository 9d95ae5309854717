#pragma once

#include "cube/TCubeLoadSession.h"
#include "cube/TCubeLoader.h"

#include <QObject>
#include <QString>
#include <memory>
#include <thread>

namespace orv::cube {

class TCubeDocument;

// Runs a load for a window: the databases are fetched on a thread of the runner's own while
// the window's event loop goes on, and each database's rows go into the document on the
// runner's thread (the document's), in list order, as the event loop delivers them. Status,
// progress, error boxes and the end arrive as signals on that thread, in list order.
//
// The document must not be changed by anyone else while a load runs. Destroying the runner
// cancels a load under way and waits for its fetches to stop.
class TCubeLoadRunner : public QObject {
    Q_OBJECT
public:
    explicit TCubeLoadRunner(TCubeDocument& document, QObject* parent = nullptr);
    ~TCubeLoadRunner() override;

    // Starts a load; false (and nothing happens) while another one runs.
    bool Start(TCubeLoadJob job);
    // Stops the load after the databases already in: the ones being fetched add nothing.
    void Cancel();
    bool IsRunning() const { return m_session != nullptr; }
    // The outcome of the last load that finished.
    const TCubeLoadSummary& Summary() const { return m_summary; }

Q_SIGNALS:
    void LoadStatus(const QString& text);
    // Rows fetched from the database whose turn it is; maximum 0 while not known.
    void LoadProgress(qint64 position, qint64 maximum);
    // One database added nothing: the text of its error box and its alias.
    void DatabaseFailed(const QString& boxText, const QString& aliasName);
    // The load ended: CubeModified is set and, after a full load, the fields are reset.
    void LoadFinished(bool cancelled);

private:
    class TThreadObserver;

    void ApplyOutcome(TCubeDatabaseOutcome& outcome);
    void FinishLoad(bool cancelled);
    void StopThread();

    TCubeDocument& m_document;
    std::unique_ptr<TCubeLoadSession> m_session;
    std::unique_ptr<TThreadObserver> m_observer;
    TCubeLoadProgress m_progress;
    std::thread m_thread;
    bool m_refresh = false;
    TCubeLoadSummary m_summary;
};

} // namespace orv::cube

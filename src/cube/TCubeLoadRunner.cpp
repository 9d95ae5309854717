#include "cube/TCubeLoadRunner.h"

#include "cube/CubeTexts.h"
#include "cube/TCubeDocument.h"

#include <QMetaObject>

namespace orv::cube {

// Called on the fetching thread; hands everything over to the runner's thread in order.
class TCubeLoadRunner::TThreadObserver : public ICubeLoadObserver {
public:
    explicit TThreadObserver(TCubeLoadRunner& runner) : m_runner(runner) {}

    void LoadStatus(const std::string& text) override {
        const QString status = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            &m_runner, [runner = &m_runner, status] { Q_EMIT runner->LoadStatus(status); },
            Qt::QueuedConnection);
    }
    void LoadProgress(long long position, long long maximum, long long total) override {
        {
            const std::lock_guard lock(m_runner.m_progressMutex);
            m_runner.m_progressFigures = {position, maximum, total};
        }
        // One report on its way is enough: it reads the latest values when it arrives.
        if (!m_runner.m_progressPosted.exchange(true))
            QMetaObject::invokeMethod(
                &m_runner, [runner = &m_runner] { runner->PostProgress(); }, Qt::QueuedConnection);
    }
    void DatabaseLoaded(TCubeDatabaseOutcome outcome) override {
        auto shared = std::make_shared<TCubeDatabaseOutcome>(std::move(outcome));
        QMetaObject::invokeMethod(
            &m_runner, [runner = &m_runner, shared] { runner->OutcomeArrived(shared); },
            Qt::QueuedConnection);
    }
    void LoadFinished(bool cancelled) override { Finished(cancelled, {}); }
    // The load ended early on an error of its own, not of one database.
    void LoadFailed(const std::string& message) {
        Finished(false, QString::fromStdString(message));
    }

private:
    void Finished(bool cancelled, const QString& failure) {
        QMetaObject::invokeMethod(
            &m_runner,
            [runner = &m_runner, cancelled, failure] {
                runner->ThreadFinished(cancelled, failure);
            },
            Qt::QueuedConnection);
    }

    TCubeLoadRunner& m_runner;
};

TCubeLoadRunner::TCubeLoadRunner(TCubeDocument& document, QObject* parent)
    : QObject(parent),
      RunLoader([](const TCubeLoadJob& job, ICubeLoadObserver& observer,
                   TCubeLoadProgress& progress) { TCubeLoader(job).Run(observer, &progress); }),
      m_document(document) {}

TCubeLoadRunner::~TCubeLoadRunner() {
    m_progress.Cancel();
    StopThread();
    // A session not finished attaches the table's controls again and leaves the flag alone.
    m_session.reset();
}

bool TCubeLoadRunner::Start(TCubeLoadJob job) {
    if (IsRunning())
        return false;
    StopThread();
    m_progress.Reset();
    m_refresh = job.refresh;
    m_summary = {};
    m_pending.clear();
    m_threadFinished = false;
    m_cancelled = false;
    m_failure.clear();
    {
        const std::lock_guard lock(m_progressMutex);
        m_progressFigures = {};
    }
    m_session = std::make_unique<TCubeLoadSession>(m_document, job);
    m_observer = std::make_unique<TThreadObserver>(*this);
    try {
        m_thread = std::thread([this, job = std::move(job)] {
            // The loader reports every database's failure itself; anything else (no thread
            // or memory to be had) ends the load, and the window says why.
            try {
                RunLoader(job, *m_observer, m_progress);
            } catch (const std::exception& error) {
                m_observer->LoadFailed(error.what());
            } catch (...) {
                m_observer->LoadFailed("Unknown error");
            }
        });
    } catch (...) {
        // No load runs: the table's controls come back and the next Start may try again.
        m_session.reset();
        throw;
    }
    return true;
}

void TCubeLoadRunner::Cancel() {
    m_progress.Cancel();
}

void TCubeLoadRunner::PostProgress() {
    m_progressPosted.store(false);
    if (!m_session)
        return;
    TProgressFigures figures;
    {
        const std::lock_guard lock(m_progressMutex);
        figures = m_progressFigures;
    }
    Q_EMIT LoadProgress(figures.position, figures.maximum, figures.total);
}

void TCubeLoadRunner::OutcomeArrived(std::shared_ptr<TCubeDatabaseOutcome> outcome) {
    if (!m_session)
        return;
    m_pending.push_back(std::move(outcome));
    Pump();
}

void TCubeLoadRunner::ThreadFinished(bool cancelled, const QString& failure) {
    if (!m_session)
        return;
    m_threadFinished = true;
    m_cancelled = cancelled;
    m_failure = failure;
    Pump();
}

void TCubeLoadRunner::Pump() {
    // Re-entered from the event loop of an error box: the outer call goes on afterwards.
    if (m_reporting)
        return;
    while (m_session && !m_pending.empty()) {
        std::shared_ptr<TCubeDatabaseOutcome> outcome = std::move(m_pending.front());
        m_pending.pop_front();
        if (const auto error = m_session->Apply(std::move(*outcome))) {
            m_reporting = true;
            Q_EMIT DatabaseFailed(QString::fromStdString(error->BoxText()),
                                  QString::fromStdString(error->database.aliasName));
            m_reporting = false;
        }
    }
    if (m_session && m_threadFinished)
        FinishLoad();
}

void TCubeLoadRunner::FinishLoad() {
    StopThread();
    if (!m_refresh)
        Q_EMIT LoadStatus(
            QString::fromUtf8(kLoadingCube.data(), static_cast<qsizetype>(kLoadingCube.size())));
    std::unique_ptr<TCubeLoadSession> session = std::move(m_session);
    QString failure = m_failure;
    try {
        m_summary = session->Finish(m_cancelled);
    } catch (const std::exception& error) {
        if (failure.isEmpty())
            failure = QString::fromStdString(error.what());
    }
    session.reset();
    Q_EMIT LoadFinished(m_cancelled, failure);
}

void TCubeLoadRunner::StopThread() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace orv::cube

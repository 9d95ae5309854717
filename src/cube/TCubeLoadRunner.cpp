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
    void LoadProgress(long long position, long long maximum) override {
        m_runner.m_position.store(position, std::memory_order_relaxed);
        m_runner.m_maximum.store(maximum, std::memory_order_relaxed);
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
    void LoadFinished(bool cancelled) override {
        QMetaObject::invokeMethod(
            &m_runner, [runner = &m_runner, cancelled] { runner->ThreadFinished(cancelled); },
            Qt::QueuedConnection);
    }

private:
    TCubeLoadRunner& m_runner;
};

TCubeLoadRunner::TCubeLoadRunner(TCubeDocument& document, QObject* parent)
    : QObject(parent), m_document(document) {}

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
    m_session = std::make_unique<TCubeLoadSession>(m_document, job);
    m_observer = std::make_unique<TThreadObserver>(*this);
    m_thread = std::thread([this, job = std::move(job)] {
        try {
            TCubeLoader(job).Run(*m_observer, &m_progress);
        } catch (const std::exception&) {
            // The loader reports every database's failure itself; anything else still has
            // to end the load on the window's side.
            m_observer->LoadFinished(true);
        }
    });
    return true;
}

void TCubeLoadRunner::Cancel() {
    m_progress.Cancel();
}

void TCubeLoadRunner::PostProgress() {
    m_progressPosted.store(false);
    if (m_session)
        Q_EMIT LoadProgress(m_position.load(std::memory_order_relaxed),
                            m_maximum.load(std::memory_order_relaxed));
}

void TCubeLoadRunner::OutcomeArrived(std::shared_ptr<TCubeDatabaseOutcome> outcome) {
    if (!m_session)
        return;
    m_pending.push_back(std::move(outcome));
    Pump();
}

void TCubeLoadRunner::ThreadFinished(bool cancelled) {
    if (!m_session)
        return;
    m_threadFinished = true;
    m_cancelled = cancelled;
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
    QString failure;
    try {
        m_summary = session->Finish(m_cancelled);
    } catch (const std::exception& error) {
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

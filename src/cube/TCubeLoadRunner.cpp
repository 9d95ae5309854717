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
        QMetaObject::invokeMethod(
            &m_runner,
            [runner = &m_runner, position, maximum] {
                Q_EMIT runner->LoadProgress(position, maximum);
            },
            Qt::QueuedConnection);
    }
    void DatabaseLoaded(TCubeDatabaseOutcome outcome) override {
        auto shared = std::make_shared<TCubeDatabaseOutcome>(std::move(outcome));
        QMetaObject::invokeMethod(
            &m_runner, [runner = &m_runner, shared] { runner->ApplyOutcome(*shared); },
            Qt::QueuedConnection);
    }
    void LoadFinished(bool cancelled) override {
        QMetaObject::invokeMethod(
            &m_runner, [runner = &m_runner, cancelled] { runner->FinishLoad(cancelled); },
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
    m_session = std::make_unique<TCubeLoadSession>(m_document, job);
    m_observer = std::make_unique<TThreadObserver>(*this);
    m_thread = std::thread(
        [this, job = std::move(job)] { TCubeLoader(job).Run(*m_observer, &m_progress); });
    return true;
}

void TCubeLoadRunner::Cancel() {
    m_progress.Cancel();
}

void TCubeLoadRunner::ApplyOutcome(TCubeDatabaseOutcome& outcome) {
    if (!m_session)
        return;
    if (const auto error = m_session->Apply(std::move(outcome)))
        Q_EMIT DatabaseFailed(QString::fromStdString(error->BoxText()),
                              QString::fromStdString(error->database.aliasName));
}

void TCubeLoadRunner::FinishLoad(bool cancelled) {
    if (!m_session)
        return;
    StopThread();
    if (!m_refresh)
        Q_EMIT LoadStatus(
            QString::fromUtf8(kLoadingCube.data(), static_cast<qsizetype>(kLoadingCube.size())));
    std::unique_ptr<TCubeLoadSession> session = std::move(m_session);
    m_summary = session->Finish(cancelled);
    Q_EMIT LoadFinished(cancelled);
}

void TCubeLoadRunner::StopThread() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace orv::cube

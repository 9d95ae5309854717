#include "app/TCubeLoadThread.h"

namespace orv::app {

// Called on the loader's thread; every call becomes a queued call on the window's thread.
class TCubeLoadThread::TObserver : public orv::cube::ICubeLoadObserver {
public:
    explicit TObserver(TCubeLoadThread& owner) : FOwner(owner) {}

    void LoadStatus(const std::string& text) override {
        const QString status = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            &FOwner, [owner = &FOwner, status] { Q_EMIT owner->Status(status); },
            Qt::QueuedConnection);
    }
    void LoadProgress(long long position, long long maximum) override {
        FOwner.FPosition.store(position, std::memory_order_relaxed);
        FOwner.FMaximum.store(maximum, std::memory_order_relaxed);
        // One report on its way is enough: it reads the latest values when it arrives.
        if (!FOwner.FProgressPosted.exchange(true))
            QMetaObject::invokeMethod(
                &FOwner, [owner = &FOwner] { owner->PostProgress(); }, Qt::QueuedConnection);
    }
    void DatabaseLoaded(orv::cube::TCubeDatabaseOutcome outcome) override {
        auto shared = std::make_shared<orv::cube::TCubeDatabaseOutcome>(std::move(outcome));
        QMetaObject::invokeMethod(
            &FOwner, [owner = &FOwner, shared] { Q_EMIT owner->DatabaseLoaded(shared); },
            Qt::QueuedConnection);
    }
    void LoadFinished(bool cancelled) override {
        QMetaObject::invokeMethod(
            &FOwner,
            [owner = &FOwner, cancelled] {
                if (owner->FThread.joinable())
                    owner->FThread.join();
                Q_EMIT owner->Finished(cancelled);
            },
            Qt::QueuedConnection);
    }

private:
    TCubeLoadThread& FOwner;
};

TCubeLoadThread::TCubeLoadThread(orv::cube::TCubeLoadJob job, QObject* parent)
    : QObject(parent), FLoader(std::move(job)) {}

TCubeLoadThread::~TCubeLoadThread() {
    FProgress.Cancel();
    if (FThread.joinable())
        FThread.join();
}

void TCubeLoadThread::Start() {
    Q_ASSERT(!FThread.joinable());
    FThread = std::thread([this] {
        TObserver observer(*this);
        try {
            FLoader.Run(observer, &FProgress);
        } catch (const std::exception&) {
            // The loader reports every database's failure itself; anything else still has
            // to end the load on the window's side.
            observer.LoadFinished(true);
        }
    });
}

void TCubeLoadThread::Cancel() {
    FProgress.Cancel();
}

void TCubeLoadThread::PostProgress() {
    FProgressPosted.store(false);
    Q_EMIT Progress(double(FMaximum.load(std::memory_order_relaxed)),
                    double(FPosition.load(std::memory_order_relaxed)));
}

} // namespace orv::app

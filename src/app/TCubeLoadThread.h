#pragma once
// Runs a cube loader on a thread of its own and hands what it reports to the user-interface
// thread as signals, so the window keeps repainting while databases are fetched.
//
// Signals arrive on the thread that created the object, in the order the loader reported
// them (databases in list order). Progress reports are merged: the window sees the latest
// one, not every row. Destroying the object cancels the load and waits for the thread.

#include "cube/TCubeLoader.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

namespace orv::app {

class TCubeLoadThread : public QObject {
    Q_OBJECT
public:
    explicit TCubeLoadThread(orv::cube::TCubeLoadJob job, QObject* parent = nullptr);
    ~TCubeLoadThread() override;

    void Start();
    // Stops after the databases already handed over; Finished(true) follows.
    void Cancel();
    bool Cancelled() const { return FProgress.IsCancelled(); }

Q_SIGNALS:
    void Status(const QString& text);
    void Progress(double maximum, double position);
    // Ownership of the outcome's rows passes to the receiver.
    void DatabaseLoaded(std::shared_ptr<orv::cube::TCubeDatabaseOutcome> outcome);
    void Finished(bool cancelled);

private:
    class TObserver;

    void PostProgress();

    orv::cube::TCubeLoader FLoader;
    orv::cube::TCubeLoadProgress FProgress;
    std::thread FThread;
    std::atomic<long long> FPosition{0};
    std::atomic<long long> FMaximum{0};
    std::atomic<bool> FProgressPosted{false};
};

} // namespace orv::app

#pragma once
// Tells when the application has run out of events to process.
//
// Every event the application delivers arms a zero-time timer; the timer fires once the
// event queue is empty and raises Idle. Idle is raised once per burst of events, never
// again until another event arrives, so an idle handler that changes nothing costs nothing.

#include <QBasicTimer>
#include <QObject>

namespace orv::app {

class TApplicationEvents : public QObject {
    Q_OBJECT
public:
    explicit TApplicationEvents(QObject* parent = nullptr);
    ~TApplicationEvents() override;

Q_SIGNALS:
    void Idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer FIdleTimer;
};

} // namespace orv::app

/*
 * Watches every event the application delivers and re-arms a zero-time timer. When that timer
 * fires, the queue has drained, so the timer is stopped and Idle is emitted.
 */
#include "app/TApplicationEvents.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace orv::app {

TApplicationEvents::TApplicationEvents(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
    FIdleTimer.start(0, this);
}

TApplicationEvents::~TApplicationEvents() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
    // The idle timer's own event must not arm it again.
    if (watched != this && !FIdleTimer.isActive())
        FIdleTimer.start(0, this);
    return QObject::eventFilter(watched, event);
}

void TApplicationEvents::timerEvent(QTimerEvent* event) {
    if (event->timerId() != FIdleTimer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Stopped before emitting, so events that the Idle handlers cause arm it afresh for the next
    // turn.
    FIdleTimer.stop();
    Q_EMIT Idle();
}

} // namespace orv::app

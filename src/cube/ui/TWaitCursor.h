#pragma once

#include <QApplication>

namespace orv::cube::ui {

// The hourglass while a long job keeps the event loop waiting; restored however the job ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace orv::cube::ui

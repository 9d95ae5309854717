/*
 * A frameless single-line edit with a fixed height and a thin border whose width follows its text
 * on every change, and which passes on key releases and focus loss as signals after the base
 * handling.
 */
#include "querybuilder/ui/TQBEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace orv::qb::ui {

TQBEdit::TQBEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName("QBSearchBox");
    setFixedHeight(std::max(15, fontMetrics().height() + 4));
    setTextMargins(1, 0, 1, 0);
    setFrame(false);
    setStyleSheet("QLineEdit { border: 1px solid #707070; }");
    connect(this, &QLineEdit::textChanged, this, &TQBEdit::FitWidth);
}

void TQBEdit::FitWidth() {
    setFixedWidth(fontMetrics().horizontalAdvance(text()) + 20);
}

void TQBEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    Q_EMIT KeyReleased(event->key());
}

void TQBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Q_EMIT FocusLost();
}

} // namespace orv::qb::ui

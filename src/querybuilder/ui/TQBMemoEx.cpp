/*
 * An in-place editor that sizes itself to its text and turns Enter, Shift+Enter and Escape into
 * signals instead of edits.
 */
#include "querybuilder/ui/TQBMemoEx.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QTextBlock>

namespace orv::qb::ui {

TQBMemoEx::TQBMemoEx(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setWordWrapMode(QTextOption::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(1);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(font().pointSizeF());
    setFont(arial);
    setToolTip(tr("Press Shift+Enter to insert field"));
    // Starts hidden, in Arial at the inherited point size.
    hide();
}

QSize TQBMemoEx::TextExtent() const {
    const QFontMetrics metrics(font());
    // A text ending with a line break already splits into one more, empty, line.
    const QStringList lines = toPlainText().split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Each line adds one line spacing; two lines at a spacing of 16 give a height of 36.
    return {width + 10, static_cast<int>(lines.size()) * metrics.lineSpacing() + 4};
}

void TQBMemoEx::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The keypad flag is masked off so that keypad Enter behaves like Return.
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier)
            Q_EMIT CommitRequested();
        else if (modifiers == Qt::ShiftModifier)
            Q_EMIT FieldTreeRequested();
        else
            textCursor().insertText(QStringLiteral("\n"));
        return;
    }
    if (key == Qt::Key_Escape) {
        Q_EMIT CancelRequested();
        return;
    }
    // Any other key whose text carries a line break is swallowed, so a break comes only from Enter
    // with a modifier other than Shift.
    if (event->text().contains(QLatin1Char('\r')) || event->text().contains(QLatin1Char('\n')))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void TQBMemoEx::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Focus lost to a pop-up menu, or lost while hidden, emits nothing.
    if (event->reason() != Qt::PopupFocusReason && isVisible())
        Q_EMIT Left();
}

} // namespace orv::qb::ui

/*
 * A tool-tip-styled, word-wrapping label; ShowAt sets the text, resizes the window to fit it,
 * moves it to a global position and shows it.
 */
#include "querybuilder/ui/TQBHintWindow.h"

namespace orv::qb::ui {

TQBHintWindow::TQBHintWindow(QWidget* parent) : QLabel(parent, Qt::ToolTip) {
    setObjectName("QBHintWindow");
    setWordWrap(true);
    setMaximumWidth(200);
    setMargin(3);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void TQBHintWindow::ShowAt(const QString& text, QPoint globalTopLeft) {
    setText(text);
    // Resizing before the move makes the window take the new text's size.
    adjustSize();
    move(globalTopLeft);
    show();
}

} // namespace orv::qb::ui

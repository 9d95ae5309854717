#pragma once

#include <QPlainTextEdit>

namespace orv::qb::ui {

// The criteria panels' in-place editor: a borderless multi-line text without word wrap.
// Enter asks to commit, Shift+Enter asks for the field tree, Enter with another modifier
// breaks the line, Escape asks to cancel; typed line breaks are dropped otherwise.
class TQBMemoEx : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TQBMemoEx(QWidget* parent);
    // Width of the widest line + 10 and height of the lines + 4.
    QSize TextExtent() const;

Q_SIGNALS:
    void CommitRequested();
    void CancelRequested();
    void FieldTreeRequested();
    // The focus went to another widget of the application, not to a menu of the editor.
    void Left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace orv::qb::ui

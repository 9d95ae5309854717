#pragma once

#include <QLineEdit>

namespace orv::qb::ui {

// The incremental search box of a window: its width follows its text, and it tells the
// canvas of every key release.
class TQBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQBEdit(QWidget* parent);
    void FitWidth();

Q_SIGNALS:
    void KeyReleased(int key);
    void FocusLost();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace orv::qb::ui

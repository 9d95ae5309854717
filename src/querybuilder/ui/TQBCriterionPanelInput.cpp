// Mouse, keyboard, menus and drops of the criteria panels.

#include "querybuilder/ui/TQBCriterionPanel.h"
#include "querybuilder/ui/TQBListItem.h"
#include "querybuilder/ui/TQBTable.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

namespace orv::qb::ui {

// The hot control is the one under the mouse; the cursor and the repaint change only when the hot
// control itself changes.
void TQBCriterionPanel::SetHotControl(TQBControl* control) {
    TQBCriterionRow* row = control ? control->Row : nullptr;
    const int index = control ? control->Index : -1;
    if (row == FHotRow && index == FHotIndex)
        return;
    FHotRow = row;
    FHotIndex = index;
    viewport()->setCursor(control ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
}

void TQBCriterionPanel::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // A left press only focuses and marks the pressed control; activation waits for a release on
    // that same control.
    if (event->button() == Qt::LeftButton) {
        // An open editor is committed and the field tree closed before the press is handled.
        CloseEditors();
        setFocus(Qt::MouseFocusReason);
        TQBControl* control = ControlAt(point);
        SetHotControl(control);
        if (control) {
            FFocusRow = FPressRow = control->Row;
            FFocusIndex = FPressIndex = control->Index;
        }
        viewport()->update();
        return;
    }
    // A right click on any part of a line focuses its number part and opens the row menu; a click
    // below the lines does nothing.
    if (event->button() == Qt::RightButton) {
        if (TQBCriterionRow* row = RowAt(point)) {
            CloseEditors();
            setFocus(Qt::MouseFocusReason);
            SetFocusedControl(row, qciNumber);
            PopupRowMenu();
        }
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void TQBCriterionPanel::mouseMoveEvent(QMouseEvent* event) {
    SetHotControl(ControlAt(event->position().toPoint()));
}

void TQBCriterionPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const TQBControl* control = ControlAt(event->position().toPoint());
    // A click counts only when the release lands on the control that was pressed, so dragging off
    // it cancels the click.
    const bool same = control && control->Row == FPressRow && control->Index == FPressIndex;
    FPressRow = nullptr;
    FPressIndex = -1;
    viewport()->update();
    if (same)
        RunCommand([this] { ActivateFocusedControl(); });
}

void TQBCriterionPanel::leaveEvent(QEvent* event) {
    SetHotControl(nullptr);
    QAbstractScrollArea::leaveEvent(event);
}

bool TQBCriterionPanel::viewportEvent(QEvent* event) {
    // Tooltip events are always consumed here, so the viewport never shows the default tooltip.
    if (event->type() == QEvent::ToolTip) {
        ShowHint(*static_cast<QHelpEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::Leave)
        SetHotControl(nullptr);
    return QAbstractScrollArea::viewportEvent(event);
}

void TQBCriterionPanel::ShowHint(const QHelpEvent& event) {
    const TQBControl* control = ControlAt(event.pos());
    QString hint;
    const TQBCriterionRow* row = control ? control->Row : nullptr;
    // For a collapsed group other than the root, the hint gives its caption and the count of its
    // direct children, e.g. "All of following are met: 3 condition(s), collapsed".
    if (row && row->IsGroup() && !row->Expanded && !row->IsRoot())
        hint = tr("%1 of following are met: %n condition(s), collapsed", nullptr,
                  static_cast<int>(row->Rows.size()))
                   .arg(QString::fromStdString(row->GroupCaption));
    else if (control && control->Row->Incomplete())
        hint = tr("This condition is left out of the SQL until its left side and every value "
                  "are filled in.");
    else if (control && control->Index != qciNumber &&
             ControlDisplayText(control->Text) != QString::fromStdString(control->Text) &&
             !control->Text.empty())
        hint = QString::fromStdString(control->Text);
    // An empty hint hides any tooltip that is still showing.
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event.globalPos(), hint, viewport());
}

void TQBCriterionPanel::keyPressEvent(QKeyEvent* event) {
    // This flag means Ctrl is held; it is not a control of the panel.
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    const TQBCriterionRow* row = FFocusRow;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Ctrl+Left or Ctrl+Right on a group line expands or collapses it; otherwise the arrow
        // moves the focus.
        if (control && row && row->IsGroup())
            RunCommand([this] { ExpandCollapse(); });
        else
            MoveFocus(event->key());
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveFocus(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunCommand([this] { ActivateFocusedControl(); });
        return;
    case Qt::Key_Insert:
        // Ctrl+Insert on a condition line turns it into a compose condition; Insert in every other
        // case adds a condition.
        if (control && row && !row->IsGroup())
            RunCommand([this] { MakeComposeCondition(); });
        else
            RunCommand([this] { AddCondition(); });
        return;
    case Qt::Key_Delete:
        // Delete without Ctrl goes on to the base class.
        if (control) {
            RunCommand([this] { DeleteCondition(); });
            return;
        }
        break;
    case Qt::Key_Menu:
        if (FocusedControl())
            PopupRowMenu();
        return;
    case Qt::Key_F10:
        // Only Shift+F10 with no other modifier opens the row menu, as the Menu key does.
        if (event->modifiers() == Qt::ShiftModifier) {
            if (FocusedControl())
                PopupRowMenu();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TQBCriterionPanel::MoveFocus(int key) {
    // With no focused control, the focus goes to the root's group-kind part.
    if (!FocusedControl()) {
        SetFocusedControl(FRoot.get(), qciGroupKind);
        return;
    }
    const int lines = static_cast<int>(FVisibleRows.size());
    int line = VisibleIndex(*FFocusRow);
    int index = FFocusIndex;
    // A focused line that is not visible, for example one inside a collapsed group, also sends the
    // focus to the root.
    if (line < 0) {
        SetFocusedControl(FRoot.get(), qciGroupKind);
        return;
    }
    auto lastIndex = [this](int at) {
        return static_cast<int>(FVisibleRows[static_cast<size_t>(at)]->Controls.size()) - 1;
    };
    auto width = [this](int at, int i) {
        return FVisibleRows[static_cast<size_t>(at)]->Controls[static_cast<size_t>(i)].Width;
    };
    // Each step may land on a control of width 0; the move then repeats from there.
    for (int steps = 0; steps < 4 * lines + 64; ++steps) {
        switch (key) {
        case Qt::Key_Left:
            // Left from the first part wraps to the last part of the line above; on the top line
            // it does nothing.
            if (index <= qciGroupKind) {
                if (line == 0)
                    return;
                --line;
                index = lastIndex(line);
            } else {
                --index;
            }
            break;
        case Qt::Key_Right:
            // Right from the last part wraps to the first part of the line below; on the bottom
            // line it does nothing.
            if (index >= lastIndex(line)) {
                if (line + 1 >= lines)
                    return;
                ++line;
                index = qciGroupKind;
            } else {
                ++index;
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int next = key == Qt::Key_Up ? line - 1 : line + 1;
            if (next < 0 || next >= lines)
                return;
            line = next;
            // Up and Down land on the group-kind part of a group line; on a condition line they
            // keep the column, capped at the last part, e.g. index 5 onto a line with 4 parts
            // gives 3.
            index = FVisibleRows[static_cast<size_t>(line)]->IsGroup()
                        ? qciGroupKind
                        : std::min(index, lastIndex(line));
            // A part the line does not show: the next part of the same line.
            while (index < lastIndex(line) && width(line, index) == 0)
                ++index;
            break;
        }
        default:
            return;
        }
        // Only a part with a width greater than 0 can take the focus.
        if (width(line, index) > 0) {
            SetFocusedControl(FVisibleRows[static_cast<size_t>(line)], index);
            return;
        }
    }
}

void TQBCriterionPanel::PopupBelow(QMenu& menu, const TQBControl& control) {
    EnsureFocusedVisible();
    const QRect rect = ControlRect(control);
    // The control is scrolled into view first, and the menu opens one pixel below its bottom edge.
    menu.popup(viewport()->mapToGlobal(QPoint(rect.left(), rect.bottom() + 1)));
}

void TQBCriterionPanel::UpdateRowMenu() {
    const TQBCriterionRow* row = FFocusRow;
    const bool group = row && row->IsGroup();
    const bool root = row && row->IsRoot();
    // Compose needs a condition line, Delete any line but the root, and Expand or Collapse a group
    // other than the root; the caption follows the group's current state.
    FComposeAction->setEnabled(row && !group);
    FDeleteAction->setEnabled(row && !root);
    FExpandAction->setText(group && row->Expanded ? tr("Collapse condition")
                                                  : tr("Expand condition"));
    FExpandAction->setEnabled(group && !root);
}

void TQBCriterionPanel::PopupRowMenu() {
    if (!FFocusRow)
        return;
    UpdateRowMenu();
    // The row menu always opens under the line's number button.
    PopupBelow(*FRowMenu, FFocusRow->Controls[qciNumber]);
}

// --- fields dropped from the canvas ------------------------------------------------------------

bool TQBCriterionPanel::FieldDragOver(QPoint globalPoint) {
    // A drop is accepted only on a condition line bound to a model criterion, over its left text
    // or one of its value slots.
    const TQBControl* control = ControlAt(viewport()->mapFromGlobal(globalPoint));
    const bool accepted = control && !control->Row->IsGroup() && control->Row->Criterion &&
                          (control->Index == qciLeftText || control->Index >= qciFirstValue);
    TQBCriterionRow* row = accepted ? control->Row : nullptr;
    const int index = accepted ? control->Index : -1;
    // The viewport is repainted only when the drop target changes.
    if (row != FDropRow || index != FDropIndex) {
        FDropRow = row;
        FDropIndex = index;
        viewport()->update();
    }
    return accepted;
}

void TQBCriterionPanel::FieldDragLeave() {
    FDropRow = nullptr;
    FDropIndex = -1;
    viewport()->update();
}

void TQBCriterionPanel::FieldDropped(QPoint globalPoint, const TQBTable& window,
                                     const TQBListItem& field) {
    // The target is recomputed at the drop point and copied before FieldDragLeave clears FDropRow
    // and FDropIndex.
    const bool accepted = FieldDragOver(globalPoint);
    TQBCriterionRow* row = FDropRow;
    const int index = FDropIndex;
    FieldDragLeave();
    if (!accepted)
        return;
    CloseEditors();
    // Example: window key orders and field id give orders.id, with each part quoted through the
    // parser.
    const std::string text = QuoteName(window.Key()) + "." + QuoteName(field.Name);
    // The focus moves to the target part before the text is written into it.
    SetFocusedControl(row, index);
    RunCommand([this, row, index, &text] { WriteControlText(*row, index, text); });
}

} // namespace orv::qb::ui

// The canvas's handling of the pointer, the wheel and the keyboard, hints and the pop-up menu.

#include "querybuilder/ui/TQBEdit.h"
#include "querybuilder/ui/TQBHintWindow.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace orv::qb::ui {

namespace {

TQBMouse MakeMouse(QPoint canvasPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    return {canvasPoint, buttons, modifiers};
}

} // namespace

// Windows are tested in FTableWindows order, which the header gives as front-most first, so a
// window covering a link takes the hit. A hit code of 0 counts as a miss. When nothing is hit, the
// result is {nullptr, 0}.
std::pair<TQBFloatObject*, int> TQBWorkArea::ObjectAt(QPoint canvasPoint) const {
    for (const auto& window : FTableWindows)
        if (const int code = window->HitTest(canvasPoint))
            return {window.get(), code};
    for (const auto& link : FLinkList)
        if (const int code = link->HitTest(canvasPoint))
            return {link.get(), code};
    return {nullptr, 0};
}

// Only frame edges, corners, link end points and bend points get their own pointer shape. Every
// other code, including 0, falls back to the arrow.
void TQBWorkArea::UpdatePointerShape(int code) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (code) {
    case qbhLeft:
    case qbhRight:
        shape = Qt::SizeHorCursor;
        break;
    case qbhTop:
    case qbhBottom:
        shape = Qt::SizeVerCursor;
        break;
    case qbhTopLeft:
    case qbhBottomRight:
        shape = Qt::SizeFDiagCursor;
        break;
    case qbhBottomLeft:
    case qbhTopRight:
        shape = Qt::SizeBDiagCursor;
        break;
    case qbhEndPoint:
        shape = Qt::UpArrowCursor;
        break;
    case qbhBendPoint:
        shape = Qt::SizeAllCursor;
        break;
    default:
        break;
    }
    // The cursor is set only when the shape changes, so a pointer moving within one region does
    // not reset it on every move.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

// --- hints --------------------------------------------------------------------------------------

void TQBWorkArea::HideHint() {
    // Both timers are stopped, so a delay already running cannot bring the hint back after it has
    // been hidden.
    FHintDelayTimer.stop();
    FHintHideTimer.stop();
    if (FHintWindow->isVisible())
        FHintWindow->hide();
}

// The hint appears only while the pointer still rests at FHintPoint, the point recorded when the
// delay started. After the pointer leaves the viewport, FLastClientPoint is empty and nothing is
// shown.
void TQBWorkArea::ShowHintNow() {
    if (!FHoverObject || !FLastClientPoint || *FLastClientPoint != FHintPoint)
        return;
    const QString text = FHoverObject->GetHint();
    if (text.isEmpty())
        return;
    // The hint is placed 10 pixels right of and 20 pixels below the pointer, in global
    // coordinates. The hide timer then bounds how long it stays.
    FHintWindow->ShowAt(text, viewport()->mapToGlobal(FHintPoint + QPoint(10, 20)));
    FHintHideTimer.start();
}

// --- mouse --------------------------------------------------------------------------------------

void TQBWorkArea::mousePressEvent(QMouseEvent* event) {
    HideHint();
    setFocus(Qt::MouseFocusReason);
    const QPoint client = event->position().toPoint();
    const QPoint point = ClientToCanvas(client);
    const auto [object, code] = ObjectAt(point);
    // Hover is brought up to date before any MouseDown, so the previous object gets its MouseLeave
    // first.
    if (object != FHoverObject || code != FHoverCode) {
        if (FHoverObject)
            FHoverObject->MouseLeave(FHoverCode);
        FHoverObject = object;
        FHoverCode = code;
    }
    // Other buttons reach the object but change neither selection nor press state. The
    // right-button menu is opened on release instead.
    if (event->button() != Qt::LeftButton) {
        if (object)
            object->MouseDown(MakeMouse(point, event->buttons(), event->modifiers()), code);
        return;
    }
    // A left press on empty canvas passes nullptr here, which clears the selection.
    if (object != FSelectedObject)
        SelectObject(object);
    FLeftDown = true;
    FPressObject = object;
    FPressCode = code;
    FPressClientPoint = client;
    if (!object)
        return;
    object->MouseDown(MakeMouse(point, event->buttons(), event->modifiers()), code);
    // For drag codes, the offset from the window's corner is kept. For example, a press at canvas
    // (130,75) on a window at (100,60) stores (30,15), and DragWindow keeps the pointer that far
    // from the corner.
    if (TQBTable* table = WindowOf(object); table && IsDragCode(code)) {
        FGrabOffset = point - QPoint(table->Left(), table->Top());
        FMoveStartBounds = QRect(table->Left(), table->Top(), table->Width(), table->Height());
    }
}

void TQBWorkArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    // A move to the same viewport point is dropped, so it neither hides the hint nor restarts its
    // delay.
    if (FLastClientPoint && *FLastClientPoint == client)
        return;
    FLastClientPoint = client;
    HideHint();
    const QPoint point = ClientToCanvas(client);
    if (IsDraggingLink()) {
        MoveLinkDrag(client);
        return;
    }
    // While the left button is held after a press on an object, a link gets MouseMove with its
    // press code. A window is moved, resized, asked to start a link drag, or given MouseMove with
    // a fresh hit code.
    if (FLeftDown && (event->buttons() & Qt::LeftButton) && FPressObject) {
        const TQBMouse mouse = MakeMouse(point, event->buttons(), event->modifiers());
        TQBTable* table = WindowOf(FPressObject);
        if (!table) {
            FPressObject->MouseMove(mouse, FPressCode);
            return;
        }
        // Every code from qbhLeft to qbhBottomRight is taken as a frame edge or corner, so a press
        // there resizes the window.
        if (FPressCode == qbhCaption || (FPressCode >= qbhLeft && FPressCode <= qbhBottomRight)) {
            DragWindow(client);
            return;
        }
        if (FPressCode == qbhRows) {
            const TQBListItem* focused = table->FocusedItem();
            // A link drag needs a focused field row and a move of at least the platform drag
            // distance, measured as a Manhattan length. The press must also lie beyond the first
            // RowHeight pixels of the row. For example, with the row at x 100 and RowHeight 18, a
            // press at x 110 starts nothing, while one at x 130 does.
            if (focused && focused->IsField() &&
                (client - FPressClientPoint).manhattanLength() >=
                    QApplication::startDragDistance()) {
                const QRect row = table->RowRect(table->FocusedIndex());
                if (ClientToCanvas(FPressClientPoint).x() > row.left() + table->RowHeight())
                    BeginLinkDrag(*table);
            }
            return;
        }
        table->MouseMove(mouse, table->HitTest(point));
        return;
    }

    // With no drag in progress, hover is tracked and each move over an object restarts the hint
    // delay at the new point.
    const auto [object, code] = ObjectAt(point);
    UpdatePointerShape(code);
    if (object != FHoverObject || code != FHoverCode) {
        if (FHoverObject)
            FHoverObject->MouseLeave(FHoverCode);
        FHoverObject = object;
        FHoverCode = code;
    }
    if (object) {
        object->MouseMove(MakeMouse(point, event->buttons(), event->modifiers()), code);
        FHintPoint = client;
        FHintDelayTimer.start();
    }
}

void TQBWorkArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    const QPoint point = ClientToCanvas(client);
    // The menu is shown on release of the right button, whatever was pressed before.
    if (event->button() == Qt::RightButton) {
        ShowPopupMenu(client);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    FLeftDown = false;
    if (IsDraggingLink()) {
        FinishLinkDrag(client);
        FPressObject = nullptr;
        return;
    }
    // The object pressed receives the release even when the pointer has left it; without a press,
    // the object hovered receives it.
    TQBFloatObject* target = FPressObject ? FPressObject : FHoverObject;
    FPressObject = nullptr;
    if (!target)
        return;
    // The code is taken again at the release point, so a window's button acts only if released
    // over it. A link pressed on a bend point keeps that code even when the pointer ends
    // elsewhere.
    int code = target->HitTest(point);
    if (WindowOf(target) == nullptr && FPressCode == qbhBendPoint)
        code = qbhBendPoint;
    // A window's button may remove the window: nothing may touch target afterwards.
    target->MouseUp(MakeMouse(point, event->button(), event->modifiers()), code);
}

void TQBWorkArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = ClientToCanvas(event->position().toPoint());
    const auto [object, code] = ObjectAt(point);
    if (!object)
        return;
    // Press state is cleared so that no drag continues from the press that preceded the double
    // click.
    FLeftDown = false;
    FPressObject = nullptr;
    if (TQBTable* table = WindowOf(object))
        table->DblClick(MakeMouse(point, event->buttons(), event->modifiers()), code);
    else if (auto* link = dynamic_cast<TQBLink*>(object))
        ShowLinkProperties(*link);
}

// A caption drag keeps the whole window inside the 0 to QBCanvasExtent range. For example, with an
// extent of 5000 and a width of 200, a left of 4900 becomes 4800.
void TQBWorkArea::DragWindow(QPoint client) {
    TQBTable* table = WindowOf(FPressObject);
    if (!table)
        return;
    const QPoint point = ClientToCanvas(client);
    const QRect start(table->Left(), table->Top(), table->Width(), table->Height());
    if (FPressCode == qbhCaption) {
        const QPoint topLeft = point - FGrabOffset;
        const int left = std::clamp(topLeft.x(), 0, QBCanvasExtent - table->Width());
        const int top = std::clamp(topLeft.y(), 0, QBCanvasExtent - table->Bounds().height());
        table->SetBounds(QRect(left, top, table->Width(), table->Height()));
        AutoScrollForMove(client);
        return;
    }
    // Each grabbed edge follows the pointer less its grab distance. Left and top stop where the
    // window would fall below its minimum size, and right and bottom stop at the canvas extent.
    // For example, with right at 300, MinimumWidth 120 and a grab offset of 3, the pointer at 250
    // gives 247, which is clamped to 180.
    int left = start.left(), top = start.top();
    int right = start.left() + start.width(), bottom = start.top() + start.height();
    const int code = FPressCode;
    // The pointer keeps the distance from the edge it grabbed.
    const int dxLeft = FGrabOffset.x();
    const int dyTop = FGrabOffset.y();
    const int dxRight = FMoveStartBounds.width() - FGrabOffset.x();
    const int dyBottom = FMoveStartBounds.height() - FGrabOffset.y();
    if (code == qbhLeft || code == qbhTopLeft || code == qbhBottomLeft)
        left = std::clamp(point.x() - dxLeft, 0, right - table->MinimumWidth());
    if (code == qbhRight || code == qbhTopRight || code == qbhBottomRight)
        right = std::min(point.x() + dxRight, QBCanvasExtent);
    if (code == qbhTop || code == qbhTopLeft || code == qbhTopRight)
        top = std::clamp(point.y() - dyTop, 0, bottom - table->MinimumHeight());
    if (code == qbhBottom || code == qbhBottomLeft || code == qbhBottomRight)
        bottom = std::min(point.y() + dyBottom, QBCanvasExtent);
    table->SetBounds(QRect(left, top, right - left, bottom - top));
    AutoScrollForMove(client);
}

// When the pointer is past the viewport's edge, the canvas scrolls by the overshoot. For example,
// with a viewport 600 wide and the pointer at x 630, it scrolls by 30. QScrollBar keeps each value
// inside its range.
void TQBWorkArea::AutoScrollForMove(QPoint client) {
    QScrollBar* horizontal = horizontalScrollBar();
    QScrollBar* vertical = verticalScrollBar();
    const QSize size = viewport()->size();
    if (client.x() > size.width() && horizontal->value() < horizontal->maximum())
        horizontal->setValue(horizontal->value() + client.x() - size.width());
    else if (client.x() < 0 && horizontal->value() > 0)
        horizontal->setValue(horizontal->value() + client.x());
    if (client.y() > size.height() && vertical->value() < vertical->maximum())
        vertical->setValue(vertical->value() + client.y() - size.height());
    else if (client.y() < 0 && vertical->value() > 0)
        vertical->setValue(vertical->value() + client.y());
}

void TQBWorkArea::wheelEvent(QWheelEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Any modifier other than Shift leaves the wheel to the parent widget.
    if (modifiers & ~Qt::ShiftModifier) {
        event->ignore();
        return;
    }
    HideHint();
    // One notch is 120 units, and integer division drops partial notches. For example, one notch
    // forward with 3 wheel lines scrolls -60 pixels, vertically, or horizontally with Shift.
    const int notches = event->angleDelta().y() / 120;
    const int distance = -notches * 20 * QApplication::wheelScrollLines();
    QScrollBar* bar = (modifiers & Qt::ShiftModifier) ? horizontalScrollBar() : verticalScrollBar();
    bar->setValue(bar->value() + distance);
    event->accept();
}

bool TQBWorkArea::viewportEvent(QEvent* event) {
    // Leaving clears the last point, so no hint appears and the next move is not dropped as a
    // repeat. Hover survives while the left button is down, so a drag keeps its object.
    if (event->type() == QEvent::Leave) {
        HideHint();
        FLastClientPoint.reset();
        if (FHoverObject && !FLeftDown) {
            FHoverObject->MouseLeave(FHoverCode);
            FHoverObject = nullptr;
            FHoverCode = 0;
        }
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TQBWorkArea::leaveEvent(QEvent* event) {
    HideHint();
    QAbstractScrollArea::leaveEvent(event);
}

// --- drags from other widgets -------------------------------------------------------------------

QPoint TQBWorkArea::ClientToOwner(QPoint point) const {
    // The canvas's parent is the frame of reference for OnDragOver and OnDragDrop.
    return parentWidget() ? viewport()->mapTo(parentWidget(), point) : point;
}

void TQBWorkArea::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void TQBWorkArea::dragMoveEvent(QDragMoveEvent* event) {
    // Without OnDragOver, or when it declines, foreign drags are refused. dragEnterEvent gives the
    // same answer through this method.
    if (OnDragOver && event->mimeData() &&
        OnDragOver(*event->mimeData(), ClientToOwner(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TQBWorkArea::dropEvent(QDropEvent* event) {
    if (!OnDragDrop || !event->mimeData())
        return;
    OnDragDrop(*event->mimeData(), ClientToOwner(event->position().toPoint()));
    event->acceptProposedAction();
}

// --- pop-up menu --------------------------------------------------------------------------------

void TQBWorkArea::ShowPopupMenu(QPoint client) {
    // On empty canvas, the external menu is used if one is set; the QPointer is empty once that
    // menu is destroyed. Otherwise, the shared menu is cleared, filled by the object under the
    // pointer after it is selected, and shown only if it got entries.
    HideHint();
    const QPoint point = ClientToCanvas(client);
    const auto [object, code] = ObjectAt(point);
    if (!object) {
        if (FWorkAreaPopupMenu)
            FWorkAreaPopupMenu->popup(viewport()->mapToGlobal(client));
        return;
    }
    FPopupMenu->clear();
    SelectObject(object);
    object->BuildPopupMenu(*FPopupMenu, point, code);
    if (!FPopupMenu->isEmpty())
        FPopupMenu->popup(viewport()->mapToGlobal(client));
}

// --- keyboard -----------------------------------------------------------------------------------

bool TQBWorkArea::event(QEvent* event) {
    // The canvas wants its keys even where a window around it has shortcuts for them.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Accepting these keys as shortcut overrides makes them arrive in keyPressEvent instead of
        // triggering shortcuts of surrounding windows.
        if (key == Qt::Key_Delete || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
            key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
            key == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Refusing focus changes keeps Tab and Backtab in keyPressEvent, where HandleTab moves through the
// windows.
bool TQBWorkArea::focusNextPrevChild(bool) {
    return false;
}

void TQBWorkArea::changeEvent(QEvent* event) {
    // Font or palette changes bump LookVersion, which tells windows to redraw.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        ++FLookVersion;
    QAbstractScrollArea::changeEvent(event);
}

// Forward Tab always picks the last window in the list. Backward Tab picks the window after the
// selected one, and wraps to the first. It also picks the first when no window is selected.
void TQBWorkArea::HandleTab(bool backwards) {
    if (FTableWindows.empty())
        return;
    TQBTable* choice = nullptr;
    if (backwards) {
        TQBTable* selected = WindowOf(FSelectedObject);
        auto it = std::find_if(FTableWindows.begin(), FTableWindows.end(),
                               [selected](const auto& w) { return w.get() == selected; });
        if (!selected || it == FTableWindows.end())
            choice = FTableWindows.front().get();
        else if (it + 1 != FTableWindows.end())
            choice = (it + 1)->get();
        else
            choice = FTableWindows.front().get();
    } else {
        choice = FTableWindows.back().get();
    }
    if (choice != FSelectedObject)
        SelectObject(choice);
}

void TQBWorkArea::DeleteSelected() {
    TQBFloatObject* object = FSelectedObject;
    if (!object)
        return;
    // A window goes through RemoveTable, which may be refused by OnAddRemoveTable. A link goes
    // through its own Delete.
    if (TQBTable* table = WindowOf(object)) {
        RemoveTable(*table);
        return;
    }
    if (auto* link = dynamic_cast<TQBLink*>(object))
        link->Delete();
}

void TQBWorkArea::keyPressEvent(QKeyEvent* event) {
    HideHint();
    const int key = event->key();
    // During a link drag, only Escape acts and every other key is swallowed.
    if (IsDraggingLink()) {
        if (key == Qt::Key_Escape)
            CancelLinkDrag();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Shift+Tab counts as backward, like Backtab.
        HandleTab(key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (key == Qt::Key_Delete) {
        DeleteSelected();
        return;
    }
    if (!FSelectedObject) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The typed text is available only while the selected object handles KeyDown, so a search it
    // starts can read the character. It is cleared right after.
    FLastKeyText = event->text();
    FSelectedObject->KeyDown(key, event->modifiers());
    FLastKeyText.clear();
}

void TQBWorkArea::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat releases are skipped, so KeyUp comes once per physical release.
    if (FSelectedObject && !event->isAutoRepeat())
        FSelectedObject->KeyUp(event->key(), event->modifiers());
}

} // namespace orv::qb::ui

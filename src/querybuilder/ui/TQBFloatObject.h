#pragma once

#include <QPoint>
#include <QString>
#include <Qt>
#include <functional>

class QMenu;
class QPainter;
class QRect;

namespace orv::qb::ui {

class TQBWorkArea;
class TQBFloatObject;

// A mouse event as the canvas hands it to its objects: the point in canvas coordinates.
struct TQBMouse {
    QPoint Point;
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
};

using TQBMouseEvent = std::function<void(TQBFloatObject& sender, Qt::MouseButton button,
                                         Qt::KeyboardModifiers shift, int x, int y)>;
using TQBMouseMoveEvent =
    std::function<void(TQBFloatObject& sender, Qt::KeyboardModifiers shift, int x, int y)>;
using TQBKeyEvent =
    std::function<void(TQBFloatObject& sender, int key, Qt::KeyboardModifiers shift)>;

// Base of everything drawn on the canvas: table windows and join links. The canvas owns its
// objects, hit-tests the pointer against them and hands them the input that concerns them.
// Points are in canvas coordinates unless a name says otherwise.
class TQBFloatObject {
public:
    explicit TQBFloatObject(TQBWorkArea& workArea) : FWorkArea(workArea) {}
    TQBFloatObject(const TQBFloatObject&) = delete;
    TQBFloatObject& operator=(const TQBFloatObject&) = delete;
    virtual ~TQBFloatObject() = default;

    TQBWorkArea& WorkArea() const { return FWorkArea; }
    bool Selected() const { return FSelected; }
    virtual void SetSelected(bool selected) { FSelected = selected; }

    virtual QString GetHint() const = 0;
    // Draws the object; clip is the part of the canvas being painted.
    virtual void Paint(QPainter& painter, const QRect& clip) = 0;
    virtual void MouseDown(const TQBMouse& mouse, int hitCode);
    virtual void MouseMove(const TQBMouse& mouse, int hitCode);
    virtual void MouseUp(const TQBMouse& mouse, int hitCode);
    virtual void KeyDown(int key, Qt::KeyboardModifiers shift);
    virtual void KeyUp(int key, Qt::KeyboardModifiers shift);
    virtual void MouseLeave(int hitCode) { (void)hitCode; }
    // The hit code of a canvas point; 0 when the object is not hit.
    virtual int HitTest(QPoint point) const = 0;
    // Adds the object's items for a right click at point; none leaves the menu empty.
    virtual void BuildPopupMenu(QMenu& menu, QPoint point, int hitCode) = 0;

    TQBMouseEvent OnMouseDown;
    TQBMouseEvent OnMouseUp;
    TQBMouseMoveEvent OnMouseMove;
    TQBKeyEvent OnKeyDown;
    TQBKeyEvent OnKeyUp;

protected:
    static Qt::MouseButton EventButton(Qt::MouseButtons buttons);

private:
    TQBWorkArea& FWorkArea;
    bool FSelected = false;
};

} // namespace orv::qb::ui

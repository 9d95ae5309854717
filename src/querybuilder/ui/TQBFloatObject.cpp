/*
 * Default input handling for canvas objects: each mouse and key method hands the event to its
 * callback when one is set, with the object itself as sender.
 */
#include "querybuilder/ui/TQBFloatObject.h"

namespace orv::qb::ui {

// Reduces a set of held buttons to one by priority, middle over right over left; left and right
// held together give right, and an empty set gives left.
Qt::MouseButton TQBFloatObject::EventButton(Qt::MouseButtons buttons) {
    if (buttons & Qt::MiddleButton)
        return Qt::MiddleButton;
    if (buttons & Qt::RightButton)
        return Qt::RightButton;
    return Qt::LeftButton;
}

void TQBFloatObject::MouseDown(const TQBMouse& mouse, int) {
    if (OnMouseDown)
        OnMouseDown(*this, EventButton(mouse.Buttons), mouse.Modifiers, mouse.Point.x(),
                    mouse.Point.y());
}

void TQBFloatObject::MouseMove(const TQBMouse& mouse, int) {
    if (OnMouseMove)
        OnMouseMove(*this, mouse.Modifiers, mouse.Point.x(), mouse.Point.y());
}

void TQBFloatObject::MouseUp(const TQBMouse& mouse, int) {
    if (OnMouseUp)
        OnMouseUp(*this, EventButton(mouse.Buttons), mouse.Modifiers, mouse.Point.x(),
                  mouse.Point.y());
}

void TQBFloatObject::KeyDown(int key, Qt::KeyboardModifiers shift) {
    if (OnKeyDown)
        OnKeyDown(*this, key, shift);
}

void TQBFloatObject::KeyUp(int key, Qt::KeyboardModifiers shift) {
    if (OnKeyUp)
        OnKeyUp(*this, key, shift);
}

} // namespace orv::qb::ui

#include "app/KeyboardLocks.h"

#include <QGuiApplication>

#ifdef ORV_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
// Last: the X11 headers define macros (None, Bool, KeyPress) that collide with Qt's names.
#include <X11/XKBlib.h>
#endif

namespace orv::app {

#ifdef ORV_HAVE_X11
namespace {

// The indicator named `name` (as the keyboard map calls it); unset when the map has none.
std::optional<bool> NamedIndicator(Display* display, const char* name) {
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0)
        return std::nullopt;
    Bool on = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}

} // namespace
#endif

TKeyboardLocks ReadKeyboardLocks() {
    TKeyboardLocks locks;
#ifdef ORV_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (Display* display = x11 ? x11->display() : nullptr) {
        locks.caps = NamedIndicator(display, "Caps Lock");
        locks.num = NamedIndicator(display, "Num Lock");
        locks.scroll = NamedIndicator(display, "Scroll Lock");
    }
#endif
    return locks;
}

} // namespace orv::app

/*
 * Gives the application index and key lookups over the canvas's windows and links. Neither list
 * keeps state of its own: each call reads the canvas's vectors again, so counts and indices follow
 * every add, remove or bring-to-front at once.
 */
#include "querybuilder/ui/TQBTableList.h"

#include "querybuilder/ui/TQBWorkArea.h"

namespace orv::qb::ui {

int TQBTableList::Count() const {
    return static_cast<int>(FCanvas.TableWindows().size());
}

TQBTable* TQBTableList::Items(int index) const {
    // An index outside 0 to Count() - 1 gives nullptr instead of reading past the vector.
    return index >= 0 && index < Count() ? FCanvas.TableWindows()[index].get() : nullptr;
}

TQBTable* TQBTableList::AddTable(const std::string& name, const std::string& alias,
                                 const TQBFieldSource& fields) {
    // Position (0, 0) with autoPlace true lets the canvas place the window, moving it right past
    // any window it overlaps.
    return FCanvas.AddTable(name, alias, QPoint(0, 0), true, fields);
}

TQBTable* TQBTableList::AddStoredProc(const std::string& name, const std::string& alias,
                                      const TQBProcParams& params, const TQBFieldSource& fields) {
    return FCanvas.AddStoredProc(name, alias, QPoint(0, 0), true, params, fields);
}

TQBTable* TQBTableList::FindTable(std::string_view key) const {
    // The scan runs in canvas order, front-most first, so when two keys compare equal the front
    // window is returned.
    for (const auto& window : FCanvas.TableWindows())
        if (FCanvas.SameName(window->Key(), key))
            return window.get();
    return nullptr;
}

int TQBLinkList::Count() const {
    return static_cast<int>(FCanvas.LinkList().size());
}

TQBLink* TQBLinkList::Items(int index) const {
    return index >= 0 && index < Count() ? FCanvas.LinkList()[index].get() : nullptr;
}

} // namespace orv::qb::ui

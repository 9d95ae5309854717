#pragma once

#include <QPoint>

class QWidget;

namespace orv::qb::ui {

class TQBTable;
struct TQBListItem;

// A widget outside the canvas that takes fields dragged from a table window (a criteria
// panel). The canvas asks its registered targets while a field drag leaves its own area;
// points are global.
class TQBFieldDropTarget {
public:
    virtual ~TQBFieldDropTarget() = default;
    // The widget the pointer must be over.
    virtual QWidget* DropWidget() = 0;
    // The pointer is over the widget; true when a field may be dropped at this point.
    virtual bool FieldDragOver(QPoint globalPoint) = 0;
    // The pointer left the widget, or the drag ended elsewhere.
    virtual void FieldDragLeave() = 0;
    virtual void FieldDropped(QPoint globalPoint, const TQBTable& window,
                              const TQBListItem& field) = 0;
};

} // namespace orv::qb::ui

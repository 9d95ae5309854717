#pragma once

#include "pivot/TPivotDefinition.h"

#include <QWidget>
#include <string_view>

class QListWidget;

namespace orv::pivotgrid {

class TPivotGrid;

// The separate window, captioned "Field List", that lists the grid's hidden fields in field
// order. A field dragged from it into an area of the grid becomes visible there; a field
// dragged from the grid onto it is hidden. The grid owns it and keeps the list current.
class TPivotFieldListWindow : public QWidget {
    Q_OBJECT
public:
    explicit TPivotFieldListWindow(TPivotGrid* grid);

    void Refresh(const pivot::TPivotDefinition& definition);

    QListWidget* List() const { return list_; }
    // The field's entry in List()'s viewport coordinates; empty when it is not listed.
    QRect FieldItemRect(std::string_view columnName) const;

private:
    QListWidget* list_;
};

} // namespace orv::pivotgrid

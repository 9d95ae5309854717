#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotResult.h"
#include "pivotgrid/PivotGridTypes.h"
#include "pivotgrid/TPivotGridGeometry.h"

#include <QPalette>
#include <QRect>
#include <optional>

class QPainter;

namespace orv::pivotgrid {

// What the painter needs besides the geometry and the result: the look and the transient
// state of the widget.
struct TPivotGridPaintState {
    QPalette palette;
    QFont font;
    TPivotHeaderStyleHook headerStyle;
    std::optional<TPivotCellRange> selection;
    std::optional<std::pair<std::size_t, std::size_t>> currentCell; // row item, cell column
    bool hasFocus = false;
    int draggedField = -1;
    std::optional<QRect> dropMarker;
};

// Draws the grid for one paint event, restricted to `exposed`; touches only what is visible.
class TPivotGridPainter {
public:
    TPivotGridPainter(QPainter& painter, const TPivotGridGeometry& geometry,
                      const pivot::TPivotDefinition& definition, const pivot::TPivotResult* result,
                      const TPivotGridPaintState& state);

    void Paint(const QRect& exposed);

    // The texts of the field areas when they hold no field.
    static QString EmptyAreaText(pivot::TPivotArea area);

private:
    void PaintFieldArea(const QRect& area, pivot::TPivotArea kind);
    void PaintButton(const TPivotGridGeometry::TFieldButton& button);
    void PaintSeparator();
    void PaintColumnHeaders();
    void PaintRowHeaders();
    void PaintCells();
    void PaintHeaderCell(pivot::TPivotAxisKind axis, const pivot::TPivotHeaderCell& cell,
                         const QRect& rect, const QRect& area);
    void PaintFocus();
    void DrawElided(const QRect& rect, const QString& text, int flags);
    // Right-aligned; a number that does not fit is never cut but shown as "###".
    void DrawNumber(const QRect& rect, const QString& text);
    bool IsSelectedColumn(std::size_t cellColumn) const;
    bool IsSelectedRow(std::size_t row) const;

    QPainter& painter_;
    const TPivotGridGeometry& geometry_;
    const pivot::TPivotDefinition& definition_;
    const pivot::TPivotResult* result_;
    const TPivotGridPaintState& state_;
    QColor gridLine_;
    QColor headerBackground_;
    QColor totalBackground_;
};

} // namespace orv::pivotgrid

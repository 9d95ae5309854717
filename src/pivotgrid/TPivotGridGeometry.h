#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotResult.h"
#include "pivotgrid/PivotGridTypes.h"

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::pivotgrid {

// Sizes of the grid's parts, derived from the widget's font.
struct TPivotGridMetrics {
    int rowHeight = 20;
    int buttonHeight = 20;
    int areaPadding = 3; // around the buttons of a field area
    int buttonSpacing = 4;
    int separatorHeight = 5;
    int markWidth = 14; // the sort arrow and the filter drop-down mark
    int expandButtonSize = 9;
    int resizeMargin = 4; // distance from a right edge that still grabs it
    int textPadding = 4;
    int defaultWidth = 100; // a header column that belongs to no field
    int minimumWidth = 20;
    int maximumButtonWidth = 220;
    int maximumFitWidth = 360; // a column fitted to its contents grows no wider

    static TPivotGridMetrics FromFont(const QFontMetrics& metrics);
};

// Where everything of the grid lies, for painting and hit-testing alike, so that what is
// drawn and what the mouse finds cannot disagree. All rectangles are in viewport
// coordinates. Nothing here is proportional to the number of items: rows all have the same
// height, and cell columns repeat the data fields' widths, so positions are arithmetic.
//
// Layout, top to bottom: the filter area and its separator; a line with the data field area
// (above the row headers) and the column field area (above the column headers); the column
// header tree beside a corner whose last line holds the row field buttons; then the row
// header tree beside the cells. The filter area, the field line and the corner stay put;
// the column headers scroll horizontally with the cells, the row headers vertically.
class TPivotGridGeometry {
public:
    struct TFieldButton {
        int field = -1; // index into the definition's fields
        pivot::TPivotArea area = pivot::TPivotArea::pvaFilter;
        QRect rect;
        QString caption;
        bool hasSortMark = false;   // row and column fields
        bool hasFilterMark = false; // every field but data fields
        bool resizable = false;     // row fields: the right edge sets the header width

        QRect FilterMarkRect(const TPivotGridMetrics& metrics) const;
        QRect SortMarkRect(const TPivotGridMetrics& metrics) const;
        QRect CaptionRect(const TPivotGridMetrics& metrics) const;
    };

    // `result` may be null (no table yet); the field areas are laid out all the same.
    void Build(const pivot::TPivotDefinition& definition, const pivot::TPivotResult* result,
               const TPivotGridMetrics& metrics, const QFontMetrics& font, QSize viewport);
    // Keeps the offsets within the scroll range.
    void SetScroll(int x, int y);

    const TPivotGridMetrics& Metrics() const { return metrics_; }
    int ScrollX() const { return scrollX_; }
    int ScrollY() const { return scrollY_; }
    int MaxScrollX() const;
    int MaxScrollY() const;
    std::int64_t ContentWidth() const;
    std::int64_t ContentHeight() const;

    // --- parts (empty rectangles for parts that are switched off) -------------------------
    QRect filterArea, separator, dataFieldArea, columnFieldArea, rowFieldArea;
    QRect corner, columnHeaderArea, rowHeaderArea, cellArea;
    std::vector<TFieldButton> buttons;

    const TFieldButton* ButtonOfField(int field) const;
    // Buttons of one area in display order.
    std::vector<const TFieldButton*> AreaButtons(pivot::TPivotArea area) const;
    // The rectangle that stands for an area when a field is dropped on it; empty when the
    // area is switched off.
    QRect DropRect(pivot::TPivotArea area) const;

    // --- the trees and cells ----------------------------------------------------------------
    std::size_t RowItemCount() const { return rowItems_; }
    std::size_t ColumnItemCount() const { return columnItems_; }
    std::size_t DataFieldSlots() const { return dataWidths_.size(); } // at least 1
    std::size_t CellColumnCount() const { return columnItems_ * dataWidths_.size(); }
    std::size_t RowLevelCount() const { return rowLevelWidths_.size(); } // at least 1
    int ColumnHeaderRows() const { return columnHeaderRows_; }
    bool HasDataFieldRow() const { return hasDataFieldRow_; }
    // Header rows that hold the column fields' levels (the grand total's row without fields).
    int ColumnLevelRows() const { return columnHeaderRows_ - (hasDataFieldRow_ ? 1 : 0); }
    std::size_t ColumnLevelCount() const { return columnLevels_; }
    std::size_t RowLevelFieldCount() const { return rowLevels_; }

    // Field (index into the definition) whose width a row header column or cell column
    // shows, or -1.
    int RowLevelField(std::size_t level) const { return rowLevelFields_[level]; }
    int ColumnLevelField(std::size_t level) const { return columnLevelFields_[level]; }
    int CellColumnWidthField(std::size_t cellColumn) const;

    // Visible ranges, [first, last); empty when there is nothing to show.
    std::pair<std::size_t, std::size_t> VisibleRows() const;
    std::pair<std::size_t, std::size_t> VisibleCellColumns() const;

    int RowTop(std::size_t row) const; // viewport y
    int RowLevelLeft(std::size_t level) const;
    int RowLevelWidth(std::size_t level) const { return rowLevelWidths_[level]; }
    int CellColumnLeft(std::size_t cellColumn) const; // viewport x
    int CellColumnWidth(std::size_t cellColumn) const;
    QRect CellRect(std::size_t row, std::size_t cellColumn) const;
    // Header cells in viewport coordinates (may reach outside the visible part).
    QRect ColumnHeaderRect(const pivot::TPivotHeaderCell& cell) const;
    QRect DataFieldHeaderRect(std::size_t cellColumn) const;
    QRect RowHeaderRect(const pivot::TPivotHeaderCell& cell) const;
    // Where a header cell's caption and expand button go: its visible part, so that a group
    // scrolled half out of view still shows its label.
    static QRect VisiblePart(const QRect& cell, const QRect& area);
    QRect ExpandButtonRect(const QRect& visiblePart) const;

    std::optional<std::size_t> RowAt(int y) const;
    std::optional<std::size_t> CellColumnAt(int x) const;
    std::optional<std::size_t> RowLevelAt(int x) const;

    TPivotGridHit HitTest(QPoint point, const pivot::TPivotResult* result) const;

    // Where a dragged field would go when dropped at `point`: the area and the position in
    // it, counted without the dragged field itself. None outside every drop place.
    struct TDropPlace {
        pivot::TPivotArea area;
        int index;
        QRect marker; // the insertion mark to draw
        bool operator==(const TDropPlace&) const = default;
    };
    std::optional<TDropPlace> DropPlaceAt(QPoint point, int draggedField) const;

private:
    void LayoutFlow(pivot::TPivotArea area, const std::vector<const pivot::TPivotField*>& fields,
                    const pivot::TPivotDefinition& definition, const QRect& area_rect, bool wrap,
                    const QFontMetrics& font);
    int FlowHeight(const std::vector<const pivot::TPivotField*>& fields, const QFontMetrics& font,
                   int width) const;
    int ButtonWidth(const pivot::TPivotField& field, pivot::TPivotArea area,
                    const QFontMetrics& font) const;
    std::int64_t CellColumnContentX(std::size_t cellColumn) const;
    TPivotGridHit HitField(QPoint point, TPivotGridRegion region) const;

    TPivotGridMetrics metrics_;
    int scrollX_ = 0;
    int scrollY_ = 0;
    std::size_t rowItems_ = 0;
    std::size_t columnItems_ = 0;
    std::size_t rowLevels_ = 0;    // row fields
    std::size_t columnLevels_ = 0; // column fields
    int columnHeaderRows_ = 1;
    bool hasDataFieldRow_ = false;
    std::vector<int> rowLevelWidths_;    // at least one column
    std::vector<int> rowLevelFields_;    // field of each row header column, or -1
    std::vector<int> columnLevelFields_; // field of each column header line
    std::vector<int> dataWidths_;        // per data field (one entry without data fields)
    std::vector<int> dataWidthFields_;   // field whose width each entry shows, or -1
    std::vector<int> dataLeft_;          // offsets of the data fields within a column item
    int columnItemWidth_ = 0;            // sum of dataWidths_
};

} // namespace orv::pivotgrid

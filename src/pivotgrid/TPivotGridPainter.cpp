/*
 * Paints a pivot grid onto a QPainter from a finished TPivotGridGeometry, the pivot definition, an
 * optional result table and per-paint state such as the palette, selection, current cell, dragged
 * field and drop marker. Paint draws only the parts that meet the exposed rectangle, each under
 * its own clip, and draws headers and cells only when a result exists. The header painters walk
 * the visible items level by level and skip over spans that were already drawn, so each group is
 * painted once. The focus frame and the drop marker go on top of everything else.
 */
#include "pivotgrid/TPivotGridPainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>

namespace orv::pivotgrid {

using pivot::TPivotArea;
using pivot::TPivotAxisKind;
using pivot::TPivotHeaderCell;
using pivot::TPivotItemKind;

namespace {

// Subtotals, custom totals and the grand total all count as totals. Cells of total rows and total
// columns get the total shading, and data field header cells get isTotal.
bool IsTotalItem(TPivotItemKind kind) {
    return kind == TPivotItemKind::pikTotal || kind == TPivotItemKind::pikCustomTotal ||
           kind == TPivotItemKind::pikGrandTotal;
}

// The triangle's half-width is a quarter of the box's smaller side, at least 3. For example, a
// 14x20 mark box gives 3 and a 40x40 box gives 10. A down triangle has its base size/2 above the
// centre and its tip size/2+1 below it. An up triangle is the mirror image.
void DrawTriangle(QPainter& painter, const QRect& box, bool down, const QColor& color) {
    const int size = std::max(3, std::min(box.width(), box.height()) / 4);
    const QPoint c = box.center();
    QPolygon triangle;
    if (down)
        triangle << QPoint(c.x() - size, c.y() - size / 2) << QPoint(c.x() + size, c.y() - size / 2)
                 << QPoint(c.x(), c.y() + size / 2 + 1);
    else
        triangle << QPoint(c.x() - size, c.y() + size / 2) << QPoint(c.x() + size, c.y() + size / 2)
                 << QPoint(c.x(), c.y() - size / 2 - 1);
    // Saving and restoring keeps the antialiasing, the empty pen and the brush from reaching the
    // caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(triangle);
    painter.restore();
}

} // namespace

// Holds references to the painter, geometry, definition and state, so all of them must outlive the
// painter object. result may be null. The three palette colours used most often are read once
// here.
TPivotGridPainter::TPivotGridPainter(QPainter& painter, const TPivotGridGeometry& geometry,
                                     const pivot::TPivotDefinition& definition,
                                     const pivot::TPivotResult* result,
                                     const TPivotGridPaintState& state)
    : painter_(painter), geometry_(geometry), definition_(definition), result_(result),
      state_(state) {
    gridLine_ = state.palette.color(QPalette::Mid);
    headerBackground_ = state.palette.color(QPalette::Button);
    totalBackground_ = state.palette.color(QPalette::AlternateBase);
}

// Placeholder text shown in a field area that has no buttons, translated under the "TPivotGrid"
// context. Any value outside the four areas yields an empty string.
QString TPivotGridPainter::EmptyAreaText(TPivotArea area) {
    switch (area) {
    case TPivotArea::pvaFilter:
        return QCoreApplication::translate("TPivotGrid", "Drop Filter Fields Here");
    case TPivotArea::pvaData:
        return QCoreApplication::translate("TPivotGrid", "Drop Data Items Here");
    case TPivotArea::pvaColumn:
        return QCoreApplication::translate("TPivotGrid", "Drop Column Fields Here");
    case TPivotArea::pvaRow:
        return QCoreApplication::translate("TPivotGrid", "Drop Row Fields Here");
    }
    return {};
}

// The Window fill of the exposed region comes first and the Base fill of the cell area second.
// Cells with no text therefore still show the cell background.
void TPivotGridPainter::Paint(const QRect& exposed) {
    painter_.setFont(state_.font);
    painter_.fillRect(exposed, state_.palette.color(QPalette::Window));
    painter_.fillRect(geometry_.cellArea.intersected(exposed),
                      state_.palette.color(QPalette::Base));

    if (geometry_.filterArea.intersects(exposed))
        PaintFieldArea(geometry_.filterArea, TPivotArea::pvaFilter);
    if (geometry_.separator.intersects(exposed))
        PaintSeparator();
    if (geometry_.dataFieldArea.intersects(exposed))
        PaintFieldArea(geometry_.dataFieldArea, TPivotArea::pvaData);
    if (geometry_.columnFieldArea.intersects(exposed))
        PaintFieldArea(geometry_.columnFieldArea, TPivotArea::pvaColumn);
    if (result_) {
        if (geometry_.columnHeaderArea.intersects(exposed))
            PaintColumnHeaders();
        if (geometry_.rowHeaderArea.intersects(exposed))
            PaintRowHeaders();
        if (geometry_.cellArea.intersects(exposed))
            PaintCells();
    }
    // The row field area is painted after the trees and cells. PaintFieldArea does not fill it
    // with Window, so it keeps whatever background was painted beneath it.
    if (geometry_.rowFieldArea.intersects(exposed))
        PaintFieldArea(geometry_.rowFieldArea, TPivotArea::pvaRow);
    PaintFocus();
    // Clipping is switched off so the marker shows wherever the geometry placed it, even across
    // the edges of the areas.
    if (state_.dropMarker) {
        painter_.setClipping(false);
        painter_.fillRect(*state_.dropMarker, state_.palette.color(QPalette::Highlight));
    }
}

// Clipping to the area keeps wide buttons and long placeholder text inside it. With the default
// metrics the placeholder is inset 3+4=7 px on each side.
void TPivotGridPainter::PaintFieldArea(const QRect& area, TPivotArea kind) {
    painter_.save();
    painter_.setClipRect(area);
    if (kind != TPivotArea::pvaRow)
        painter_.fillRect(area, state_.palette.color(QPalette::Window));
    const auto buttons = geometry_.AreaButtons(kind);
    if (buttons.empty()) {
        painter_.setPen(state_.palette.color(QPalette::PlaceholderText));
        const int padding = geometry_.Metrics().areaPadding + geometry_.Metrics().textPadding;
        DrawElided(area.adjusted(padding, 0, -padding, 0), EmptyAreaText(kind),
                   Qt::AlignLeft | Qt::AlignVCenter);
    }
    for (const auto* button : buttons)
        PaintButton(*button);
    painter_.restore();
}

// button.field indexes the definition's fields directly, so it must be a valid index. The button
// of the field being dragged is drawn at 40% opacity to show where it came from.
void TPivotGridPainter::PaintButton(const TPivotGridGeometry::TFieldButton& button) {
    const auto& metrics = geometry_.Metrics();
    const auto& field = definition_.fields[static_cast<std::size_t>(button.field)];
    painter_.save();
    if (button.field == state_.draggedField)
        painter_.setOpacity(0.4);
    painter_.setPen(gridLine_);
    painter_.setBrush(headerBackground_);
    // Shrinking by one pixel keeps the 1 px outline inside button.rect instead of on the next
    // button's first pixel.
    painter_.drawRect(button.rect.adjusted(0, 0, -1, -1));
    painter_.setPen(state_.palette.color(QPalette::ButtonText));
    DrawElided(button.CaptionRect(metrics), button.caption, Qt::AlignLeft | Qt::AlignVCenter);
    const QColor markColor = state_.palette.color(QPalette::ButtonText);
    // A descending sort points the triangle down; any other order points it up.
    if (button.hasSortMark)
        DrawTriangle(painter_, button.SortMarkRect(metrics),
                     field.sortOrder == pivot::TPivotSortOrder::psoDescending, markColor);
    if (button.hasFilterMark) {
        const QRect mark = button.FilterMarkRect(metrics);
        // A filtered field shows its mark highlighted, so a narrowed cube is never mistaken
        // for the whole one.
        const bool filtered = field.shownValues.has_value();
        // The highlight is inset one pixel so the mark keeps a visible border.
        if (filtered)
            painter_.fillRect(mark.adjusted(1, 1, -1, -1),
                              state_.palette.color(QPalette::Highlight));
        DrawTriangle(painter_, mark, true,
                     filtered ? state_.palette.color(QPalette::HighlightedText) : markColor);
    }
    painter_.restore();
}

// A single grid-coloured line at the separator's vertical centre. For example, a 5 px separator
// with its top at y=30 gets its line at y=32.
void TPivotGridPainter::PaintSeparator() {
    const QRect& rect = geometry_.separator;
    painter_.setPen(gridLine_);
    const int y = rect.center().y();
    painter_.drawLine(rect.left(), y, rect.right(), y);
}

// The optional headerStyle callback may fill in a background, a text colour and a font; anything
// it leaves unset falls back to the header defaults. Only the right and bottom edges are stroked,
// so neighbouring cells share one line. The caption is limited to one row height inside the
// visible part. A group spanning three 20 px rows therefore shows its label in the top 20 px of
// whatever part is still on screen.
void TPivotGridPainter::PaintHeaderCell(TPivotAxisKind axis, const TPivotHeaderCell& cell,
                                        const QRect& rect, const QRect& area) {
    TPivotGridCellStyle style;
    if (state_.headerStyle)
        state_.headerStyle(axis, cell, style);
    painter_.fillRect(rect, style.background.value_or(headerBackground_));
    painter_.setPen(gridLine_);
    painter_.drawLine(rect.topRight(), rect.bottomRight());
    painter_.drawLine(rect.bottomLeft(), rect.bottomRight());

    const auto& metrics = geometry_.Metrics();
    const QRect visible = TPivotGridGeometry::VisiblePart(rect, area);
    QRect text = visible;
    text.setHeight(std::min(visible.height(), metrics.rowHeight));
    // The box always shows a minus bar. A collapsed cell adds the vertical bar to make a plus. The
    // caption then starts just right of the box.
    if (cell.expandable) {
        const QRect box = geometry_.ExpandButtonRect(visible);
        painter_.setPen(state_.palette.color(QPalette::ButtonText));
        painter_.setBrush(state_.palette.color(QPalette::Base));
        painter_.drawRect(box.adjusted(0, 0, -1, -1));
        const int mid = box.top() + box.height() / 2;
        painter_.drawLine(box.left() + 2, mid, box.right() - 2, mid);
        if (!cell.expanded) {
            const int centre = box.left() + box.width() / 2;
            painter_.drawLine(centre, box.top() + 2, centre, box.bottom() - 2);
        }
        text.setLeft(box.right() + 1);
    }
    painter_.save();
    if (style.font)
        painter_.setFont(*style.font);
    painter_.setPen(style.textColor.value_or(state_.palette.color(QPalette::ButtonText)));
    DrawElided(text.adjusted(metrics.textPadding, 0, -metrics.textPadding, 0),
               QString::fromStdString(cell.caption), Qt::AlignLeft | Qt::AlignVCenter);
    painter_.restore();
}

// Visible cell columns are turned into column items by dividing by the data field slots. For
// example, with 2 slots and cells [3,8), items run from 3/2=1 up to 7/2+1=4. At least one level is
// walked, so an axis without column fields still draws its single grand-total line.
void TPivotGridPainter::PaintColumnHeaders() {
    const QRect& area = geometry_.columnHeaderArea;
    painter_.save();
    painter_.setClipRect(area);
    const auto [first, last] = geometry_.VisibleCellColumns();
    if (first < last) {
        const std::size_t slots = geometry_.DataFieldSlots();
        const std::size_t firstItem = first / slots;
        const std::size_t lastItem = (last - 1) / slots + 1;
        const auto& axis = result_->Columns();
        const std::size_t levels = std::max<std::size_t>(1, geometry_.ColumnLevelCount());
        for (std::size_t level = 0; level < levels; ++level) {
            for (std::size_t item = firstItem; item < lastItem;) {
                const TPivotHeaderCell cell = axis.HeaderCell(item, level);
                // When column fields exist, an item whose cell at this line belongs to another
                // level is skipped, and only its own level paints it.
                if (geometry_.ColumnLevelCount() > 0 && cell.level != level) {
                    ++item; // drawn with its own line above
                    continue;
                }
                PaintHeaderCell(TPivotAxisKind::paxColumns, cell, geometry_.ColumnHeaderRect(cell),
                                area);
                // The loop jumps past the whole span. A group that began left of firstItem is thus
                // painted once, and VisiblePart still places its label.
                item = std::max(item + 1, cell.firstItem + cell.itemCount);
            }
        }
        // The data field line gets one header per cell column. Its caption comes from column %
        // dataFields and its item from column / slots. Its level is set to the column level count
        // so it sits below the field lines.
        if (geometry_.HasDataFieldRow()) {
            const std::size_t dataFields = result_->DataFieldCount();
            for (std::size_t column = first; column < last; ++column) {
                const QRect rect = geometry_.DataFieldHeaderRect(column);
                TPivotHeaderCell cell;
                cell.caption = result_->DataField(column % dataFields).DisplayCaption();
                cell.firstItem = column / slots;
                cell.level = geometry_.ColumnLevelCount();
                cell.isTotal = IsTotalItem(axis.Item(column / slots).kind);
                PaintHeaderCell(TPivotAxisKind::paxColumns, cell, rect, area);
            }
        }
    }
    painter_.restore();
}

// This is the same span-skipping walk as for the columns. Without row fields every header column
// reads level 0 and no item is skipped.
void TPivotGridPainter::PaintRowHeaders() {
    const QRect& area = geometry_.rowHeaderArea;
    painter_.save();
    painter_.setClipRect(area);
    const auto [first, last] = geometry_.VisibleRows();
    const auto& axis = result_->Rows();
    const bool hasFields = geometry_.RowLevelFieldCount() > 0;
    for (std::size_t level = 0; level < geometry_.RowLevelCount(); ++level) {
        for (std::size_t row = first; row < last;) {
            const TPivotHeaderCell cell = axis.HeaderCell(row, hasFields ? level : 0);
            if (hasFields && cell.level != level) {
                ++row;
                continue;
            }
            PaintHeaderCell(TPivotAxisKind::paxRows, cell, geometry_.RowHeaderRect(cell), area);
            row = std::max(row + 1, cell.firstItem + cell.itemCount);
        }
    }
    painter_.restore();
}

// Selection bounds are inclusive at both ends; without a selection nothing counts as selected.
bool TPivotGridPainter::IsSelectedColumn(std::size_t cellColumn) const {
    return state_.selection && cellColumn >= state_.selection->left &&
           cellColumn <= state_.selection->right;
}

bool TPivotGridPainter::IsSelectedRow(std::size_t row) const {
    return state_.selection && row >= state_.selection->top && row <= state_.selection->bottom;
}

// The painting runs in this order: column total shading over the full height, then row total
// shading, then the selection fill, then the text, and finally the grid lines. Each cell column
// maps to item column / slots and data field column % slots.
void TPivotGridPainter::PaintCells() {
    const QRect& area = geometry_.cellArea;
    painter_.save();
    painter_.setClipRect(area);
    const auto [firstRow, lastRow] = geometry_.VisibleRows();
    const auto [firstColumn, lastColumn] = geometry_.VisibleCellColumns();
    const std::size_t dataFields = result_->DataFieldCount();
    const std::size_t slots = geometry_.DataFieldSlots();
    const auto& rows = result_->Rows();
    const auto& columns = result_->Columns();
    const auto& metrics = geometry_.Metrics();
    const QColor text = state_.palette.color(QPalette::Text);
    const QColor highlight = state_.palette.color(QPalette::Highlight);
    const QColor highlightedText = state_.palette.color(QPalette::HighlightedText);

    // The early return must restore the state saved above, or the clip would leak to the parts
    // painted later.
    if (firstRow >= lastRow || firstColumn >= lastColumn) {
        painter_.restore();
        return;
    }
    // Shading and lines end with the cells, not with the viewport.
    const int bottom =
        std::min(area.bottom(), geometry_.RowTop(lastRow - 1) + metrics.rowHeight - 1);
    const int right = std::min(area.right(), geometry_.CellColumnLeft(lastColumn - 1) +
                                                 geometry_.CellColumnWidth(lastColumn - 1) - 1);
    for (std::size_t column = firstColumn; column < lastColumn; ++column) {
        if (IsTotalItem(columns.Item(column / slots).kind)) {
            const int left = geometry_.CellColumnLeft(column);
            painter_.fillRect(
                QRect(left, area.top(), geometry_.CellColumnWidth(column), bottom - area.top() + 1),
                totalBackground_);
        }
    }
    for (std::size_t row = firstRow; row < lastRow; ++row) {
        const int top = geometry_.RowTop(row);
        const bool totalRow = IsTotalItem(rows.Item(row).kind);
        const bool selectedRow = IsSelectedRow(row);
        if (totalRow)
            painter_.fillRect(QRect(area.left(), top, right - area.left() + 1, metrics.rowHeight),
                              totalBackground_);
        for (std::size_t column = firstColumn; column < lastColumn; ++column) {
            const QRect rect(geometry_.CellColumnLeft(column), top,
                             geometry_.CellColumnWidth(column), metrics.rowHeight);
            const bool selected = selectedRow && IsSelectedColumn(column);
            if (selected)
                painter_.fillRect(rect, highlight);
            // Without data fields there is nothing to show, so only the shading and lines are
            // drawn.
            if (dataFields > 0) {
                const pivot::TPivotCell cell = result_->Cell(row, column / slots, column % slots);
                if (!cell.text.empty()) {
                    painter_.setPen(selected ? highlightedText : text);
                    DrawNumber(rect.adjusted(metrics.textPadding, 0, -metrics.textPadding, 0),
                               QString::fromStdString(cell.text));
                }
            }
        }
    }
    // Grid lines last, one stroke per line.
    painter_.setPen(gridLine_);
    // Each line is the last pixel of a cell column's width or of a row's height, which matches the
    // header cells' right and bottom strokes.
    for (std::size_t column = firstColumn; column < lastColumn; ++column) {
        const int x = geometry_.CellColumnLeft(column) + geometry_.CellColumnWidth(column) - 1;
        painter_.drawLine(x, area.top(), x, bottom);
    }
    for (std::size_t row = firstRow; row < lastRow; ++row) {
        const int y = geometry_.RowTop(row) + metrics.rowHeight - 1;
        painter_.drawLine(area.left(), y, right, y);
    }
    painter_.restore();
}

// Nothing is drawn when there is no current cell, no result, or a current cell outside the row or
// cell column counts. The frame is darker Highlight while the grid has focus and Mid otherwise.
// Clipping to the cell area keeps a half-scrolled cell's frame off the headers.
void TPivotGridPainter::PaintFocus() {
    if (!state_.currentCell || !result_)
        return;
    const auto [row, column] = *state_.currentCell;
    if (row >= geometry_.RowItemCount() || column >= geometry_.CellColumnCount())
        return;
    painter_.save();
    painter_.setClipRect(geometry_.cellArea);
    QPen pen(state_.hasFocus ? state_.palette.color(QPalette::Highlight).darker(140)
                             : state_.palette.color(QPalette::Mid),
             2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    // The 2 px pen is centred on the path, so insetting by 1 at the top-left and 2 at the
    // bottom-right keeps the frame inside the cell and off its grid lines.
    painter_.drawRect(geometry_.CellRect(row, column).adjusted(1, 1, -2, -2));
    painter_.restore();
}

// A number that fits is drawn right-aligned. A number that does not fit is drawn as marks instead.
void TPivotGridPainter::DrawNumber(const QRect& rect, const QString& text) {
    if (rect.width() <= 0)
        return;
    const QFontMetrics metrics = painter_.fontMetrics();
    if (metrics.horizontalAdvance(text) <= rect.width()) {
        painter_.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
        return;
    }
    // A number cut short reads as another number: fill the cell with marks instead, as
    // spreadsheets do, until the column is widened (its tool tip shows the value).
    const int marks = std::max(1, rect.width() / std::max(1, metrics.horizontalAdvance('#')));
    painter_.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QString(marks, '#'));
}

// Nothing is drawn for empty text or a rectangle without width. Text that is too wide is cut at
// the right with an ellipsis to fit the width exactly.
void TPivotGridPainter::DrawElided(const QRect& rect, const QString& text, int flags) {
    if (rect.width() <= 0 || text.isEmpty())
        return;
    const QFontMetrics metrics = painter_.fontMetrics();
    if (metrics.horizontalAdvance(text) <= rect.width())
        painter_.drawText(rect, flags, text);
    else
        painter_.drawText(rect, flags, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace orv::pivotgrid

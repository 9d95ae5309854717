/*
 * Lays out a pivot grid in pixels and answers geometry questions about it. Build stacks the
 * field-button bands at the top: filter buttons across the full width, then data-field buttons
 * above the row header and column-field buttons above the column headers. Below them come the
 * corner and column header band, then the row header column beside the cell area. Build also
 * stores the per-level and per-slot widths, the item counts and the clamped scroll, which every
 * later rect, visible-range, hit-test and drop query reads. Cell columns are item-major: each
 * column item holds one slot per data field, or a single slot when there are none.
 */
#include "pivotgrid/TPivotGridGeometry.h"

#include <algorithm>
#include <climits>

namespace orv::pivotgrid {

using pivot::TPivotArea;
using pivot::TPivotField;
using pivot::TPivotHeaderCell;

namespace {

// Header cells of huge groups reach far outside the viewport; QRect holds ints, so their
// ends are pulled in to a distance that still clips the same way.
int ClampCoordinate(std::int64_t value) {
    // A quarter of the int range leaves headroom: two clamped ends at -limit and +limit still give
    // a width of 2 * limit, and QRect's inclusive right edge (left + width - 1) stays inside int.
    constexpr std::int64_t limit = INT_MAX / 4;
    return static_cast<int>(std::clamp<std::int64_t>(value, -limit, limit));
}

QRect RectFromEdges(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    // right and bottom exclusive
    const int l = ClampCoordinate(left), t = ClampCoordinate(top);
    // A reversed or collapsed range gives an empty rect instead of a negative size.
    return QRect(l, t, std::max(0, ClampCoordinate(right) - l),
                 std::max(0, ClampCoordinate(bottom) - t));
}

} // namespace

// Example for a font 15 px high with an average character width of 7: rowHeight 21, buttonHeight
// 23, markWidth 15, expandButtonSize 11, maximumFitWidth 336.
TPivotGridMetrics TPivotGridMetrics::FromFont(const QFontMetrics& font) {
    TPivotGridMetrics metrics;
    metrics.rowHeight = font.height() + 6;
    metrics.buttonHeight = font.height() + 8;
    metrics.markWidth = std::max(12, font.height());
    // Two thirds of the height (10 for 15), forced odd by the "| 1" (11), and never below 9.
    metrics.expandButtonSize = std::max(9, (font.height() * 2 / 3) | 1);
    metrics.maximumFitWidth = std::max(300, 48 * font.averageCharWidth());
    return metrics;
}

// The filter mark takes the rightmost markWidth pixels; rect.right() is inclusive, so right() + 1
// is the exclusive edge. With no mark the empty QRect contains no point, so hit tests on it fail.
QRect TPivotGridGeometry::TFieldButton::FilterMarkRect(const TPivotGridMetrics& metrics) const {
    if (!hasFilterMark)
        return {};
    return QRect(rect.right() + 1 - metrics.markWidth, rect.top(), metrics.markWidth,
                 rect.height());
}

// The sort mark sits directly left of the filter mark, or at the right edge when there is no
// filter mark.
QRect TPivotGridGeometry::TFieldButton::SortMarkRect(const TPivotGridMetrics& metrics) const {
    if (!hasSortMark)
        return {};
    const int right = rect.right() + 1 - (hasFilterMark ? metrics.markWidth : 0);
    return QRect(right - metrics.markWidth, rect.top(), metrics.markWidth, rect.height());
}

// The right inset is the width of the marks, or the text padding when there are none, so the
// caption never runs under a mark.
QRect TPivotGridGeometry::TFieldButton::CaptionRect(const TPivotGridMetrics& metrics) const {
    const int marks =
        (hasFilterMark ? metrics.markWidth : 0) + (hasSortMark ? metrics.markWidth : 0);
    return rect.adjusted(metrics.textPadding, 0, -marks - (marks ? 0 : metrics.textPadding), 0);
}

// Natural width of a field button: caption, padding on both sides, and room for each mark the area
// can show. Row and column buttons are sortable, and every area except data is filterable.
int TPivotGridGeometry::ButtonWidth(const TPivotField& field, TPivotArea area,
                                    const QFontMetrics& font) const {
    const bool sortable = area == TPivotArea::pvaRow || area == TPivotArea::pvaColumn;
    const bool filterable = area != TPivotArea::pvaData;
    const int width = font.horizontalAdvance(QString::fromStdString(field.DisplayCaption())) +
                      2 * metrics_.textPadding + (sortable ? metrics_.markWidth : 0) +
                      (filterable ? metrics_.markWidth : 0);
    // Kept between twice the minimum column width and the button cap; a long caption is cut by
    // CaptionRect, not by a wider button.
    return std::clamp(width, 2 * metrics_.minimumWidth, metrics_.maximumButtonWidth);
}

// Predicts the height of the wrapped filter band before LayoutFlow places its buttons, using the
// same wrap rule. Example with padding 4, spacing 4, button height 23 and three lines: 8 + 69 + 8
// = 85.
int TPivotGridGeometry::FlowHeight(const std::vector<const TPivotField*>& fields,
                                   const QFontMetrics& font, int width) const {
    int lines = 1;
    int x = metrics_.areaPadding;
    for (const TPivotField* field : fields) {
        const int w = ButtonWidth(*field, TPivotArea::pvaFilter, font);
        // A button wraps only when it is not first on its line, so a button wider than the area
        // stays alone on its own line instead of wrapping forever.
        if (x > metrics_.areaPadding && x + w > width - metrics_.areaPadding) {
            ++lines;
            x = metrics_.areaPadding;
        }
        x += w + metrics_.buttonSpacing;
    }
    return 2 * metrics_.areaPadding + lines * metrics_.buttonHeight +
           (lines - 1) * metrics_.buttonSpacing;
}

// Places buttons left to right from the area's padded corner. Without wrap they keep going past
// the area's right edge.
void TPivotGridGeometry::LayoutFlow(TPivotArea area, const std::vector<const TPivotField*>& fields,
                                    const pivot::TPivotDefinition& definition,
                                    const QRect& areaRect, bool wrap, const QFontMetrics& font) {
    int x = areaRect.left() + metrics_.areaPadding;
    int y = areaRect.top() + metrics_.areaPadding;
    for (const TPivotField* field : fields) {
        const int width = ButtonWidth(*field, area, font);
        if (wrap && x > areaRect.left() + metrics_.areaPadding &&
            x + width > areaRect.right() + 1 - metrics_.areaPadding) {
            x = areaRect.left() + metrics_.areaPadding;
            y += metrics_.buttonHeight + metrics_.buttonSpacing;
        }
        TFieldButton button;
        // The button stores the field's index in definition.fields, so the pointer must point into
        // that vector.
        button.field = static_cast<int>(field - definition.fields.data());
        button.area = area;
        button.rect = QRect(x, y, width, metrics_.buttonHeight);
        button.caption = QString::fromStdString(field->DisplayCaption());
        button.hasSortMark = area == TPivotArea::pvaColumn;
        button.hasFilterMark = area != TPivotArea::pvaData;
        buttons.push_back(std::move(button));
        x += width + metrics_.buttonSpacing;
    }
}

// Rebuilds all layout state from the definition, the optional result and the viewport. Widths come
// from the fields and are floored at the minimum width. Areas are stacked from the top, and the
// scroll is re-clamped last because it depends on the final cell area.
void TPivotGridGeometry::Build(const pivot::TPivotDefinition& definition,
                               const pivot::TPivotResult* result, const TPivotGridMetrics& metrics,
                               const QFontMetrics& font, QSize viewport) {
    metrics_ = metrics;
    const auto& options = definition.options;
    const int width = viewport.width();
    const int height = viewport.height();
    auto indexOf = [&](const TPivotField* field) {
        return static_cast<int>(field - definition.fields.data());
    };
    const auto rowFields = definition.AreaFields(TPivotArea::pvaRow);
    const auto columnFields = definition.AreaFields(TPivotArea::pvaColumn);
    const auto dataFields = definition.AreaFields(TPivotArea::pvaData);
    const auto filterFields = definition.AreaFields(TPivotArea::pvaFilter);

    rowLevels_ = rowFields.size();
    columnLevels_ = columnFields.size();
    columnLevelFields_.clear();
    for (const TPivotField* field : columnFields)
        columnLevelFields_.push_back(indexOf(field));
    rowLevelWidths_.clear();
    rowLevelFields_.clear();
    for (const TPivotField* field : rowFields) {
        rowLevelWidths_.push_back(std::max(metrics_.minimumWidth, field->width));
        rowLevelFields_.push_back(indexOf(field));
    }
    // With no row fields, one default-width level with field -1 remains, so the row header column
    // and the corner keep a width.
    if (rowLevelWidths_.empty()) {
        rowLevelWidths_.push_back(metrics_.defaultWidth);
        rowLevelFields_.push_back(-1);
    }
    dataWidths_.clear();
    dataWidthFields_.clear();
    for (const TPivotField* field : dataFields) {
        dataWidths_.push_back(std::max(metrics_.minimumWidth, field->width));
        dataWidthFields_.push_back(indexOf(field));
    }
    if (dataWidths_.empty()) {
        // Without data fields the columns still show their groups, at the width of the
        // innermost column field.
        const TPivotField* innermost = columnFields.empty() ? nullptr : columnFields.back();
        dataWidths_.push_back(innermost ? std::max(metrics_.minimumWidth, innermost->width)
                                        : metrics_.defaultWidth);
        dataWidthFields_.push_back(innermost ? indexOf(innermost) : -1);
    }
    // Left offsets of the slots within one column item. Example: data widths 80, 100 and 60 give
    // dataLeft_ {0, 80, 180} and columnItemWidth_ 240.
    dataLeft_.assign(1, 0);
    for (std::size_t d = 0; d + 1 < dataWidths_.size(); ++d)
        dataLeft_.push_back(dataLeft_.back() + dataWidths_[d]);
    columnItemWidth_ = dataLeft_.back() + dataWidths_.back();

    rowItems_ = result ? result->Rows().ItemCount() : 0;
    columnItems_ = result ? result->Columns().ItemCount() : 0;
    // A separate data-field header row appears only with more than one data field. The header band
    // keeps at least one row with no column fields; for example, two column levels and three data
    // fields give three rows.
    hasDataFieldRow_ = dataFields.size() > 1;
    columnHeaderRows_ =
        static_cast<int>(std::max<std::size_t>(1, columnLevels_)) + (hasDataFieldRow_ ? 1 : 0);

    int rowHeaderWidth = 0;
    for (int w : rowLevelWidths_)
        rowHeaderWidth += w;

    buttons.clear();
    filterArea = separator = dataFieldArea = columnFieldArea = rowFieldArea = QRect();
    int y = 0;
    // The separator is drawn only under a shown filter band.
    if (options.showFilterFields) {
        const int h = FlowHeight(filterFields, font, width);
        filterArea = QRect(0, y, width, h);
        LayoutFlow(TPivotArea::pvaFilter, filterFields, definition, filterArea, true, font);
        y += h;
        if (options.showFilterSeparator) {
            separator = QRect(0, y, width, metrics_.separatorHeight);
            y += metrics_.separatorHeight;
        }
    }
    // Data and column field buttons share one band of a single button line, without wrapping. The
    // data buttons are confined to the row header's width.
    if (options.showDataFields || options.showColumnFields) {
        const int h = metrics_.buttonHeight + 2 * metrics_.areaPadding;
        if (options.showDataFields) {
            dataFieldArea = QRect(0, y, rowHeaderWidth, h);
            LayoutFlow(TPivotArea::pvaData, dataFields, definition, dataFieldArea, false, font);
        }
        if (options.showColumnFields) {
            columnFieldArea = QRect(rowHeaderWidth, y, std::max(0, width - rowHeaderWidth), h);
            LayoutFlow(TPivotArea::pvaColumn, columnFields, definition, columnFieldArea, false,
                       font);
        }
        y += h;
    }
    const int headerHeight = columnHeaderRows_ * metrics_.rowHeight;
    corner = QRect(0, y, rowHeaderWidth, headerHeight);
    columnHeaderArea = QRect(rowHeaderWidth, y, std::max(0, width - rowHeaderWidth), headerHeight);
    // Row field buttons sit in the bottom header row of the corner, one per row level, aligned
    // with the row level columns. They are the only resizable buttons.
    if (options.showRowFields) {
        rowFieldArea =
            QRect(0, y + headerHeight - metrics_.rowHeight, rowHeaderWidth, metrics_.rowHeight);
        int x = 0;
        for (std::size_t level = 0; level < rowFields.size(); ++level) {
            TFieldButton button;
            button.field = rowLevelFields_[level];
            button.area = TPivotArea::pvaRow;
            // The 1 px inset keeps neighbouring buttons apart and leaves the level's border
            // visible.
            button.rect =
                QRect(x, rowFieldArea.top(), rowLevelWidths_[level], rowFieldArea.height())
                    .adjusted(1, 1, -1, -1);
            button.caption = QString::fromStdString(rowFields[level]->DisplayCaption());
            button.hasSortMark = true;
            button.hasFilterMark = true;
            button.resizable = true;
            buttons.push_back(std::move(button));
            x += rowLevelWidths_[level];
        }
    }
    y += headerHeight;
    // Heights floor at 0 when the bands above take more than the viewport.
    rowHeaderArea = QRect(0, y, rowHeaderWidth, std::max(0, height - y));
    cellArea =
        QRect(rowHeaderWidth, y, std::max(0, width - rowHeaderWidth), std::max(0, height - y));
    // Re-applies the old scroll through SetScroll, so it is cut back to the new content and
    // viewport sizes.
    SetScroll(scrollX_, scrollY_);
}

void TPivotGridGeometry::SetScroll(int x, int y) {
    scrollX_ = std::clamp(x, 0, MaxScrollX());
    scrollY_ = std::clamp(y, 0, MaxScrollY());
}

// Computed in 64 bits, because the item count times the item width can exceed int.
std::int64_t TPivotGridGeometry::ContentWidth() const {
    return static_cast<std::int64_t>(columnItems_) * columnItemWidth_;
}

std::int64_t TPivotGridGeometry::ContentHeight() const {
    return static_cast<std::int64_t>(rowItems_) * metrics_.rowHeight;
}

// The scroll range is the content beyond the visible width, kept within 0 and INT_MAX so the
// scroll fits an int.
int TPivotGridGeometry::MaxScrollX() const {
    return static_cast<int>(
        std::clamp<std::int64_t>(ContentWidth() - cellArea.width(), 0, INT_MAX));
}

int TPivotGridGeometry::MaxScrollY() const {
    return static_cast<int>(
        std::clamp<std::int64_t>(ContentHeight() - rowHeaderArea.height(), 0, INT_MAX));
}

// Returns the first button of the field, or nullptr when the field has no button in the current
// layout.
const TPivotGridGeometry::TFieldButton* TPivotGridGeometry::ButtonOfField(int field) const {
    for (const auto& button : buttons)
        if (button.field == field)
            return &button;
    return nullptr;
}

std::vector<const TPivotGridGeometry::TFieldButton*>
TPivotGridGeometry::AreaButtons(TPivotArea area) const {
    std::vector<const TFieldButton*> result;
    for (const auto& button : buttons)
        if (button.area == area)
            result.push_back(&button);
    return result;
}

// The rect in which dropping a field lands in the given area; an area that is not shown has an
// empty rect.
QRect TPivotGridGeometry::DropRect(TPivotArea area) const {
    switch (area) {
    case TPivotArea::pvaFilter:
        return filterArea;
    case TPivotArea::pvaData:
        return dataFieldArea;
    case TPivotArea::pvaColumn:
        return columnFieldArea;
    case TPivotArea::pvaRow:
        return rowFieldArea;
    }
    return {};
}

// The field whose width sets this slot: a data field, the innermost column field, or -1 when
// neither exists.
int TPivotGridGeometry::CellColumnWidthField(std::size_t cellColumn) const {
    return dataWidthFields_[cellColumn % dataWidths_.size()];
}

// Example with dataLeft_ {0, 80, 180} and item width 240: cell column 7 is item 2, slot 1, so x =
// 480 + 80 = 560.
std::int64_t TPivotGridGeometry::CellColumnContentX(std::size_t cellColumn) const {
    const std::size_t slots = dataWidths_.size();
    return static_cast<std::int64_t>(cellColumn / slots) * columnItemWidth_ +
           dataLeft_[cellColumn % slots];
}

int TPivotGridGeometry::CellColumnLeft(std::size_t cellColumn) const {
    return ClampCoordinate(cellArea.left() + CellColumnContentX(cellColumn) - scrollX_);
}

int TPivotGridGeometry::CellColumnWidth(std::size_t cellColumn) const {
    return dataWidths_[cellColumn % dataWidths_.size()];
}

int TPivotGridGeometry::RowTop(std::size_t row) const {
    return ClampCoordinate(cellArea.top() + static_cast<std::int64_t>(row) * metrics_.rowHeight -
                           scrollY_);
}

// Sums the widths of the levels before the given one, stopping at the last level. Passing the
// level count therefore gives the full row header width, which RowHeaderRect uses as an exclusive
// right edge.
int TPivotGridGeometry::RowLevelLeft(std::size_t level) const {
    int x = 0;
    for (std::size_t l = 0; l < level && l < rowLevelWidths_.size(); ++l)
        x += rowLevelWidths_[l];
    return x;
}

QRect TPivotGridGeometry::CellRect(std::size_t row, std::size_t cellColumn) const {
    return QRect(CellColumnLeft(cellColumn), RowTop(row), CellColumnWidth(cellColumn),
                 metrics_.rowHeight);
}

// Half-open range of rows touching the view. Example with scrollY 50, height 100 and row height
// 21: first 2, last (50 + 100 + 20) / 21 = 8, so rows 2 to 7.
std::pair<std::size_t, std::size_t> TPivotGridGeometry::VisibleRows() const {
    const int height = rowHeaderArea.height();
    if (rowItems_ == 0 || height <= 0)
        return {0, 0};
    const std::size_t first = static_cast<std::size_t>(scrollY_) / metrics_.rowHeight;
    const std::size_t last =
        (static_cast<std::size_t>(scrollY_) + height + metrics_.rowHeight - 1) / metrics_.rowHeight;
    return {std::min(first, rowItems_), std::min(last, rowItems_)};
}

// Both ends come from pixel hits. When the right edge lies past the content, the range runs to the
// last cell column.
std::pair<std::size_t, std::size_t> TPivotGridGeometry::VisibleCellColumns() const {
    if (columnItems_ == 0 || cellArea.width() <= 0)
        return {0, 0};
    const auto first = CellColumnAt(cellArea.left());
    const auto last = CellColumnAt(cellArea.right());
    if (!first)
        return {0, 0};
    return {*first, last ? *last + 1 : CellColumnCount()};
}

// Maps a screen y to a row through the scroll; points above the cell area or below the last row
// give none.
std::optional<std::size_t> TPivotGridGeometry::RowAt(int y) const {
    const std::int64_t content = static_cast<std::int64_t>(y) - cellArea.top() + scrollY_;
    if (y < cellArea.top() || content < 0)
        return std::nullopt;
    const auto row = static_cast<std::size_t>(content / metrics_.rowHeight);
    if (row >= rowItems_)
        return std::nullopt;
    return row;
}

// Splits the content x into a column item and an offset within it, then finds the slot holding
// that offset.
std::optional<std::size_t> TPivotGridGeometry::CellColumnAt(int x) const {
    const std::int64_t content = static_cast<std::int64_t>(x) - cellArea.left() + scrollX_;
    if (x < cellArea.left() || content < 0 || columnItemWidth_ <= 0)
        return std::nullopt;
    const auto item = static_cast<std::size_t>(content / columnItemWidth_);
    if (item >= columnItems_)
        return std::nullopt;
    const int within = static_cast<int>(content % columnItemWidth_);
    // upper_bound minus one picks the last slot whose left is at or before the offset. With {0,
    // 80, 180}, offset 100 gives slot 1.
    const auto slot = static_cast<std::size_t>(
        std::upper_bound(dataLeft_.begin(), dataLeft_.end(), within) - dataLeft_.begin() - 1);
    return item * dataWidths_.size() + slot;
}

// Linear scan of the level widths; x left of 0 or past the row header gives none.
std::optional<std::size_t> TPivotGridGeometry::RowLevelAt(int x) const {
    int left = 0;
    for (std::size_t level = 0; level < rowLevelWidths_.size(); ++level) {
        if (x >= left && x < left + rowLevelWidths_[level])
            return level;
        left += rowLevelWidths_[level];
    }
    return std::nullopt;
}

// Rect of a column header cell spanning its items horizontally and its levels vertically. Without
// column fields the single header fills all level rows.
QRect TPivotGridGeometry::ColumnHeaderRect(const TPivotHeaderCell& cell) const {
    const int levelRows = ColumnLevelRows();
    const int level = columnLevels_ == 0 ? 0 : static_cast<int>(cell.level);
    const int span = columnLevels_ == 0 ? levelRows
                                        : std::clamp(static_cast<int>(cell.levelSpan), 1,
                                                     std::max(1, levelRows - level));
    // firstItem times the slot count is the item's first cell column. Its width covers all slots
    // of itemCount items.
    const std::int64_t left =
        cellArea.left() + CellColumnContentX(cell.firstItem * dataWidths_.size()) - scrollX_;
    const std::int64_t right = left + static_cast<std::int64_t>(cell.itemCount) * columnItemWidth_;
    const std::int64_t top =
        columnHeaderArea.top() + static_cast<std::int64_t>(level) * metrics_.rowHeight;
    return RectFromEdges(left, top, right,
                         top + static_cast<std::int64_t>(span) * metrics_.rowHeight);
}

// Data field captions take the bottom header row, one per cell column.
QRect TPivotGridGeometry::DataFieldHeaderRect(std::size_t cellColumn) const {
    return QRect(CellColumnLeft(cellColumn),
                 columnHeaderArea.top() + (columnHeaderRows_ - 1) * metrics_.rowHeight,
                 CellColumnWidth(cellColumn), metrics_.rowHeight);
}

// Spans the cell's items vertically and its levels horizontally. Without row fields it spans the
// one default level.
QRect TPivotGridGeometry::RowHeaderRect(const TPivotHeaderCell& cell) const {
    const int levels = static_cast<int>(rowLevelWidths_.size());
    const int level = rowLevels_ == 0 ? 0 : static_cast<int>(cell.level);
    const int span = rowLevels_ == 0 ? levels
                                     : std::clamp(static_cast<int>(cell.levelSpan), 1,
                                                  std::max(1, levels - level));
    const std::int64_t top =
        cellArea.top() + static_cast<std::int64_t>(cell.firstItem) * metrics_.rowHeight - scrollY_;
    const std::int64_t bottom =
        top + static_cast<std::int64_t>(cell.itemCount) * metrics_.rowHeight;
    const int left = RowLevelLeft(static_cast<std::size_t>(level));
    const int right = RowLevelLeft(static_cast<std::size_t>(level + span));
    return RectFromEdges(left, top, right, bottom);
}

QRect TPivotGridGeometry::VisiblePart(const QRect& cell, const QRect& area) {
    return cell.intersected(area);
}

// Centred in the first line of the visible part rather than in the whole cell. A tall spanning
// group therefore keeps its button at the top of what is on screen while it scrolls.
QRect TPivotGridGeometry::ExpandButtonRect(const QRect& visiblePart) const {
    const int size = metrics_.expandButtonSize;
    const int lineHeight = std::min(visiblePart.height(), metrics_.rowHeight);
    return QRect(visiblePart.left() + metrics_.textPadding,
                 visiblePart.top() + (lineHeight - size) / 2, size, size);
}

// Checks every button whose drop area holds the point. The resize edge is detected within
// resizeMargin of a resizable button's exclusive right edge, even just outside the button. The
// filter mark does not count while the point is on that edge.
TPivotGridHit TPivotGridGeometry::HitField(QPoint point, TPivotGridRegion region) const {
    TPivotGridHit hit;
    hit.region = region;
    for (const auto& button : buttons) {
        const QRect area = DropRect(button.area);
        if (!area.contains(point))
            continue;
        if (button.resizable &&
            std::abs(point.x() - (button.rect.right() + 1)) <= metrics_.resizeMargin) {
            hit.onResizeEdge = true;
            hit.resizeField = button.field;
        }
        if (button.rect.contains(point)) {
            hit.field = button.field;
            hit.onFilterMark = button.FilterMarkRect(metrics_).contains(point) && !hit.onResizeEdge;
        }
    }
    return hit;
}

// Regions are tried in the order of the stacked bands: field areas first, then column headers, row
// headers and cells.
TPivotGridHit TPivotGridGeometry::HitTest(QPoint point, const pivot::TPivotResult* result) const {
    if (filterArea.contains(point))
        return HitField(point, TPivotGridRegion::pgrFilterArea);
    if (dataFieldArea.contains(point))
        return HitField(point, TPivotGridRegion::pgrDataFieldArea);
    if (columnFieldArea.contains(point))
        return HitField(point, TPivotGridRegion::pgrColumnFieldArea);
    if (rowFieldArea.contains(point))
        return HitField(point, TPivotGridRegion::pgrRowFieldArea);

    TPivotGridHit hit;
    const int margin = metrics_.resizeMargin;
    if (columnHeaderArea.contains(point)) {
        hit.region = TPivotGridRegion::pgrColumnHeader;
        const auto cellColumn = CellColumnAt(point.x());
        if (!cellColumn)
            return hit;
        hit.column = *cellColumn;
        hit.item = *cellColumn / dataWidths_.size();
        // The header row under the point; the last row holds either the data field captions or the
        // innermost level.
        const int headerRow = (point.y() - columnHeaderArea.top()) / metrics_.rowHeight;
        // Only the bottom header row resizes columns: near a cell column's right edge it resizes
        // that column, and near its left edge the previous one. A -1 field is not counted as an
        // edge.
        if (headerRow == columnHeaderRows_ - 1) {
            const int left = CellColumnLeft(*cellColumn);
            if (point.x() >= left + CellColumnWidth(*cellColumn) - margin) {
                hit.resizeField = CellColumnWidthField(*cellColumn);
            } else if (point.x() < left + margin && *cellColumn > 0) {
                hit.resizeField = CellColumnWidthField(*cellColumn - 1);
            }
            hit.onResizeEdge = hit.resizeField >= 0;
        }
        // A data field header has no header cell in the result, so the hit returns before the
        // column header lookup.
        if (hasDataFieldRow_ && headerRow == columnHeaderRows_ - 1) {
            hit.isDataFieldHeader = true;
            hit.level = static_cast<std::size_t>(headerRow);
            return hit;
        }
        if (!result)
            return hit;
        hit.level = columnLevels_ == 0 ? 0 : static_cast<std::size_t>(headerRow);
        hit.header = result->Columns().HeaderCell(hit.item, hit.level);
        // The expand button is hit with 2 px of slack around it.
        if (hit.header->expandable) {
            const QRect button =
                ExpandButtonRect(VisiblePart(ColumnHeaderRect(*hit.header), columnHeaderArea));
            hit.onExpandButton = button.adjusted(-2, -2, 2, 2).contains(point);
        }
        return hit;
    }
    // The resize check does not depend on a row, so level edges also work below the last row.
    if (rowHeaderArea.contains(point)) {
        hit.region = TPivotGridRegion::pgrRowHeader;
        const auto row = RowAt(point.y());
        const auto level = RowLevelAt(point.x());
        if (level) {
            const int left = RowLevelLeft(*level);
            if (point.x() >= left + rowLevelWidths_[*level] - margin)
                hit.resizeField = rowLevelFields_[*level];
            else if (point.x() < left + margin && *level > 0)
                hit.resizeField = rowLevelFields_[*level - 1];
            hit.onResizeEdge = hit.resizeField >= 0;
        }
        if (!row || !level || !result)
            return hit;
        hit.row = *row;
        hit.item = *row;
        hit.level = rowLevels_ == 0 ? 0 : *level;
        hit.header = result->Rows().HeaderCell(hit.item, hit.level);
        if (hit.header->expandable) {
            const QRect button =
                ExpandButtonRect(VisiblePart(RowHeaderRect(*hit.header), rowHeaderArea));
            hit.onExpandButton = button.adjusted(-2, -2, 2, 2).contains(point);
        }
        return hit;
    }
    // A point in the cell area beyond the rows or columns keeps the default region.
    if (cellArea.contains(point)) {
        const auto row = RowAt(point.y());
        const auto column = CellColumnAt(point.x());
        if (row && column) {
            hit.region = TPivotGridRegion::pgrCell;
            hit.row = *row;
            hit.column = *column;
        }
    }
    return hit;
}

std::optional<TPivotGridGeometry::TDropPlace>
TPivotGridGeometry::DropPlaceAt(QPoint point, int draggedField) const {
    // Positions count the other buttons of the area that lie before the point; on wrapped
    // lines, every button of an earlier line lies before it.
    auto placeAmongButtons = [&](TPivotArea area) {
        // The dragged field's own button is skipped, so the index counts the positions among the
        // other buttons. The 2 px marker goes just before the first button after the point, else
        // just after the last button, else at the area's padded start.
        const QRect areaRect = DropRect(area);
        TDropPlace place{area, 0, {}};
        const TFieldButton* after = nullptr; // the first button after the point
        const TFieldButton* last = nullptr;
        for (const TFieldButton* button : AreaButtons(area)) {
            if (button->field == draggedField)
                continue;
            const bool earlierLine = button->rect.bottom() < point.y();
            const bool laterLine = button->rect.top() > point.y();
            const bool before =
                earlierLine || (!laterLine && button->rect.center().x() < point.x());
            if (before) {
                ++place.index;
                last = button;
            } else if (!after) {
                after = button;
            }
        }
        const int half = metrics_.buttonSpacing / 2;
        if (after)
            place.marker =
                QRect(after->rect.left() - half - 1, after->rect.top(), 2, after->rect.height());
        else if (last)
            place.marker =
                QRect(last->rect.right() + half, last->rect.top(), 2, last->rect.height());
        else
            place.marker =
                QRect(areaRect.left() + metrics_.areaPadding, areaRect.top() + metrics_.areaPadding,
                      2, std::max(2, areaRect.height() - 2 * metrics_.areaPadding));
        return place;
    };

    if (filterArea.contains(point))
        return placeAmongButtons(TPivotArea::pvaFilter);
    if (dataFieldArea.contains(point))
        return placeAmongButtons(TPivotArea::pvaData);
    if (columnFieldArea.contains(point))
        return placeAmongButtons(TPivotArea::pvaColumn);
    if (rowFieldArea.contains(point))
        return placeAmongButtons(TPivotArea::pvaRow);

    // The header trees take fields too: a column header line or a row header column stands
    // for the position of its field.
    if (columnHeaderArea.contains(point)) {
        // The index counts the levels whose middle line lies above the point, skipping the dragged
        // field. Example with top 100, row height 20 and y 135: levels 0 and 1 count, level 2
        // stops, so the index is 2 and the marker is at y 140.
        TDropPlace place{TPivotArea::pvaColumn, 0, {}};
        int index = 0;
        int markerRow = 0;
        for (std::size_t level = 0; level < columnLevels_; ++level) {
            const int top = columnHeaderArea.top() + static_cast<int>(level) * metrics_.rowHeight;
            if (top + metrics_.rowHeight / 2 >= point.y())
                break;
            markerRow = static_cast<int>(level) + 1;
            if (columnLevelFields_[level] != draggedField)
                ++index;
        }
        place.index = index;
        const int y = columnHeaderArea.top() + markerRow * metrics_.rowHeight;
        place.marker = QRect(columnHeaderArea.left(), y - 1, columnHeaderArea.width(), 2);
        return place;
    }
    if (rowHeaderArea.contains(point) || corner.contains(point)) {
        // The corner counts as the row header too. The index counts levels whose centre lies left
        // of the point, skipping the dragged field.
        TDropPlace place{TPivotArea::pvaRow, 0, {}};
        int index = 0;
        for (std::size_t level = 0; level < rowLevels_; ++level) {
            if (RowLevelLeft(level) + rowLevelWidths_[level] / 2 < point.x() &&
                rowLevelFields_[level] != draggedField)
                ++index;
        }
        place.index = index;
        // The marker goes to the edge of the first remaining column at or after the index.
        int x = 0, counted = 0;
        // The dragged field's column is walked over without counting, so the marker lands at the
        // left edge of the index-th remaining level, or after all levels.
        for (std::size_t level = 0; level < rowLevels_; ++level) {
            if (rowLevelFields_[level] == draggedField) {
                x += rowLevelWidths_[level];
                continue;
            }
            if (counted == index)
                break;
            ++counted;
            x += rowLevelWidths_[level];
        }
        place.marker = QRect(x - 1, corner.top(), 2, corner.height() + rowHeaderArea.height());
        return place;
    }
    return std::nullopt;
}

} // namespace orv::pivotgrid

/*
 * Builds each line of the flat grid on request from a pivot result. Line picks the kind of line
 * from its index: first the column-level lines, then the caption line, then one body line per row
 * item in the range. Each cell column stands for column item column / slots_ and data field column
 * % slots_. Header spans come from the axis's HeaderCell and are clipped to the range, so that
 * sizes and offsets count only the part shown. Every cell is reset before it is filled, because
 * the caller's vector is reused from one line to the next.
 */
#include "pivot/TPivotFlatGrid.h"

#include "pivot/TPivotEngine.h"

#include <algorithm>

namespace orv::pivot {

namespace {

// Totals, custom totals and grand totals count as totals; Others and plain values do not.
bool IsTotalKind(TPivotItemKind kind) {
    return kind == TPivotItemKind::pikTotal || kind == TPivotItemKind::pikCustomTotal ||
           kind == TPivotItemKind::pikGrandTotal;
}

// What a value cell stands for, from its row and column items.
TPivotItemKind ValueKind(TPivotItemKind row, TPivotItemKind column) {
    // Precedence: a grand total on either axis wins, then the row's total kind, then the column's,
    // then Others. For example, a row pikTotal crossed with a column pikCustomTotal gives
    // pikTotal.
    if (row == TPivotItemKind::pikGrandTotal || column == TPivotItemKind::pikGrandTotal)
        return TPivotItemKind::pikGrandTotal;
    if (IsTotalKind(row))
        return row;
    if (IsTotalKind(column))
        return column;
    if (row == TPivotItemKind::pikOthers || column == TPivotItemKind::pikOthers)
        return TPivotItemKind::pikOthers;
    return TPivotItemKind::pikValue;
}

// The part [first, first + count) of a span that lies inside [begin, begin + size), and the
// offset of `at` in it.
struct TClipped {
    std::uint32_t span;
    std::uint32_t offset;
};

// Example: a span [4, 10) clipped to a range starting at 6 with size 10 gives from 6 and to 10, so
// span 4; at 7 gives offset 1. `at` must lie inside the clipped part.
TClipped Clip(std::size_t first, std::size_t count, std::size_t begin, std::size_t size,
              std::size_t at) {
    const std::size_t from = std::max(first, begin);
    const std::size_t to = std::min(first + count, begin + size);
    return {static_cast<std::uint32_t>(to - from), static_cast<std::uint32_t>(at - from)};
}

// Clears every field, so that text, value or format from a cell of an earlier line cannot stay on
// a reused cell.
void Reset(TPivotFlatCell& cell, TPivotFlatCellKind kind) {
    cell.kind = kind;
    cell.item = TPivotItemKind::pikValue;
    cell.isTotal = false;
    cell.text.clear();
    cell.value.reset();
    cell.format = nullptr;
    cell.dataField = -1;
    cell.lineSpan = cell.columnSpan = 1;
    cell.lineOffset = cell.columnOffset = 0;
}

} // namespace

// The whole result: the last row is item count - 1, and the last column is column items * max(1,
// data fields) - 1. For example, 3 column items and 2 data fields give columns 0..5. With no items
// the subtraction wraps, and the other constructor treats that as empty.
TPivotFlatGrid::TPivotFlatGrid(const TPivotResult& result)
    : TPivotFlatGrid(
          result,
          {0, result.Rows().ItemCount() - 1, 0,
           result.Columns().ItemCount() * std::max<std::size_t>(1, result.DataFieldCount()) - 1}) {}

// There is at least one row level, so a header column exists even without row fields;
// columnLevels_ may be 0, which leaves the caption line as the only header line.
TPivotFlatGrid::TPivotFlatGrid(const TPivotResult& result, const TPivotFlatRange& range)
    : result_(&result), slots_(std::max<std::size_t>(1, result.DataFieldCount())),
      rowLevels_(std::max<std::size_t>(1, result.Rows().LevelCount())),
      columnLevels_(result.Columns().LevelCount()), firstRow_(range.firstRow),
      firstColumn_(range.firstColumn) {
    // An axis without items gives an empty range (last = first - 1, wrapped).
    if (range.lastRow + 1 > range.firstRow)
        rowCount_ = range.lastRow + 1 - range.firstRow;
    // If lastColumn wrapped to first - 1, then lastColumn + 1 equals firstColumn, and columnCount_
    // stays 0.
    if (range.lastColumn + 1 > range.firstColumn)
        columnCount_ = range.lastColumn + 1 - range.firstColumn;
}

std::shared_ptr<const TPivotResult>
TPivotFlatGrid::ExpandedResult(TPivotEngine& engine, const TPivotDefinition& definition) {
    TPivotDefinition expanded = definition;
    expanded.ExpandAll();
    return engine.Compute(expanded);
}

void TPivotFlatGrid::Line(std::size_t line, std::vector<TPivotFlatCell>& cells) const {
    cells.resize(ColumnCount());
    if (line < columnLevels_)
        ColumnLevelLine(line, cells);
    else if (line == columnLevels_)
        CaptionLine(cells);
    else
        BodyLine(firstRow_ + line - columnLevels_ - 1, cells);
}

// The corner is one area of columnLevels_ lines by rowLevels_ columns; each of its cells records
// its own place in it.
void TPivotFlatGrid::ColumnLevelLine(std::size_t level, std::vector<TPivotFlatCell>& cells) const {
    for (std::size_t c = 0; c < rowLevels_; ++c) {
        TPivotFlatCell& cell = cells[c];
        Reset(cell, TPivotFlatCellKind::pfcCorner);
        cell.lineSpan = static_cast<std::uint32_t>(columnLevels_);
        cell.columnSpan = static_cast<std::uint32_t>(rowLevels_);
        cell.lineOffset = static_cast<std::uint32_t>(level);
        cell.columnOffset = static_cast<std::uint32_t>(c);
    }
    const TPivotAxis& columns = result_->Columns();
    // A header cell serves every cell column of its span: looked up once per span.
    std::optional<TPivotHeaderCell> header;
    std::size_t spanFirst = 0, spanEnd = 0; // cell columns
    for (std::size_t k = 0; k < columnCount_; ++k) {
        const std::size_t column = firstColumn_ + k;
        // A new lookup happens for the first cell and whenever the column passes the current
        // span's end. The span in cell columns is the header's items times slots_. For example,
        // slots_ 2 with items 3..4 gives cell columns 6..9.
        if (!header || column >= spanEnd) {
            header = columns.HeaderCell(column / slots_, level);
            spanFirst = header->firstItem * slots_;
            spanEnd = (header->firstItem + header->itemCount) * slots_;
        }
        TPivotFlatCell& cell = cells[rowLevels_ + k];
        Reset(cell, TPivotFlatCellKind::pfcColumnHeader);
        cell.item = header->kind;
        cell.isTotal = header->isTotal;
        const auto along = Clip(spanFirst, spanEnd - spanFirst, firstColumn_, columnCount_, column);
        cell.columnSpan = along.span;
        cell.columnOffset = along.offset;
        cell.lineSpan = static_cast<std::uint32_t>(std::max<std::size_t>(1, header->levelSpan));
        // A header that covers several levels, such as a total over the levels below it, gives
        // each level its depth inside it; text goes only on the header's own level, so the covered
        // levels stay empty.
        cell.lineOffset = static_cast<std::uint32_t>(level - header->level);
        if (header->level == level)
            cell.text = header->caption;
    }
}

void TPivotFlatGrid::CaptionLine(std::vector<TPivotFlatCell>& cells) const {
    const TPivotAxis& rows = result_->Rows();
    for (std::size_t c = 0; c < rowLevels_; ++c) {
        TPivotFlatCell& cell = cells[c];
        Reset(cell, TPivotFlatCellKind::pfcFieldCaption);
        // rowLevels_ is at least 1 even with no row fields; in that case the extra caption cell
        // stays without text.
        if (c < rows.LevelCount())
            cell.text = rows.LevelField(c).DisplayCaption();
    }
    const bool hasData = result_->DataFieldCount() > 0;
    for (std::size_t k = 0; k < columnCount_; ++k) {
        TPivotFlatCell& cell = cells[rowLevels_ + k];
        Reset(cell, TPivotFlatCellKind::pfcDataCaption);
        if (hasData) {
            // The data fields repeat across the slots_ cell columns of each column item.
            const std::size_t dataField = (firstColumn_ + k) % slots_;
            cell.dataField = static_cast<int>(dataField);
            cell.text = result_->DataField(dataField).DisplayCaption();
        }
    }
}

void TPivotFlatGrid::BodyLine(std::size_t rowItem, std::vector<TPivotFlatCell>& cells) const {
    const TPivotAxis& rows = result_->Rows();
    const TPivotAxis& columns = result_->Columns();
    for (std::size_t level = 0; level < rowLevels_; ++level) {
        TPivotFlatCell& cell = cells[level];
        Reset(cell, TPivotFlatCellKind::pfcRowHeader);
        // With no row fields the axis has one item, and it is read directly because there is no
        // header tree to look up.
        if (rows.LevelCount() == 0) { // the grand total alone
            cell.item = rows.Item(rowItem).kind;
            cell.isTotal = IsTotalKind(cell.item);
            cell.text = rows.Caption(rowItem);
            continue;
        }
        TPivotHeaderCell header = rows.HeaderCell(rowItem, level);
        cell.item = header.kind;
        cell.isTotal = header.isTotal;
        // A group that starts above firstRow_ reports its offset within the visible rows only.
        const auto along = Clip(header.firstItem, header.itemCount, firstRow_, rowCount_, rowItem);
        cell.lineSpan = along.span;
        cell.lineOffset = along.offset;
        cell.columnSpan = static_cast<std::uint32_t>(std::max<std::size_t>(1, header.levelSpan));
        cell.columnOffset = static_cast<std::uint32_t>(level - header.level);
        if (header.level == level)
            cell.text = std::move(header.caption);
    }
    // An axis without fields has one item for everything: it makes no value a total.
    const TPivotItemKind rowKind =
        rows.LevelCount() ? rows.Item(rowItem).kind : TPivotItemKind::pikValue;
    const std::size_t dataFields = result_->DataFieldCount();
    for (std::size_t k = 0; k < columnCount_; ++k) {
        const std::size_t column = firstColumn_ + k;
        TPivotFlatCell& cell = cells[rowLevels_ + k];
        Reset(cell, TPivotFlatCellKind::pfcValue);
        // With no column fields, the column's single item counts as a plain value, as on the row
        // side.
        cell.item = ValueKind(rowKind, columns.LevelCount() ? columns.Item(column / slots_).kind
                                                            : TPivotItemKind::pikValue);
        cell.isTotal = IsTotalKind(cell.item);
        // Without data fields, value cells carry only the item kind and the total flag.
        if (dataFields == 0)
            continue;
        const std::size_t dataField = column % slots_;
        // Cell includes the formatted text; CellValue is used when SetValueTexts(false) asked for
        // numbers only.
        TPivotCell value = valueTexts_ ? result_->Cell(rowItem, column / slots_, dataField)
                                       : result_->CellValue(rowItem, column / slots_, dataField);
        cell.dataField = static_cast<int>(dataField);
        cell.value = value.value;
        cell.format = value.format;
        cell.text = std::move(value.text);
    }
}

} // namespace orv::pivot

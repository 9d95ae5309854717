#include "pivotgrid/PivotGridClipboard.h"

#include <algorithm>
#include <string>

namespace orv::pivotgrid {

namespace {

void AppendCell(std::string& out, bool first, const std::string& text) {
    if (!first)
        out += '\t';
    for (char c : text)
        out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

std::string HeaderText(const pivot::TPivotAxis& axis, std::size_t item, std::size_t level) {
    const pivot::TPivotHeaderCell cell = axis.HeaderCell(item, level);
    return cell.level == level ? cell.caption : std::string();
}

} // namespace

QString MakeSelectionText(const pivot::TPivotResult& result, const TPivotCellRange& range) {
    const auto& rows = result.Rows();
    const auto& columns = result.Columns();
    const std::size_t dataFields = result.DataFieldCount();
    const std::size_t slots = std::max<std::size_t>(1, dataFields);
    const std::size_t rowLevels = std::max<std::size_t>(1, rows.LevelCount());

    std::string out;
    for (std::size_t level = 0; level < columns.LevelCount(); ++level) {
        for (std::size_t l = 0; l < rowLevels; ++l)
            AppendCell(out, l == 0, {});
        for (std::size_t column = range.left; column <= range.right; ++column)
            AppendCell(out, false, HeaderText(columns, column / slots, level));
        out += '\n';
    }
    for (std::size_t l = 0; l < rowLevels; ++l)
        AppendCell(out, l == 0, l < rows.LevelCount() ? rows.LevelField(l).DisplayCaption() : "");
    for (std::size_t column = range.left; column <= range.right; ++column)
        AppendCell(out, false,
                   dataFields ? result.DataField(column % slots).DisplayCaption() : std::string());
    out += '\n';

    for (std::size_t row = range.top; row <= range.bottom; ++row) {
        for (std::size_t l = 0; l < rowLevels; ++l)
            AppendCell(out, l == 0,
                       rows.LevelCount() ? HeaderText(rows, row, l) : rows.Caption(row));
        for (std::size_t column = range.left; column <= range.right; ++column)
            AppendCell(out, false,
                       dataFields ? result.Cell(row, column / slots, column % slots).text
                                  : std::string());
        out += '\n';
    }
    return QString::fromStdString(out);
}

} // namespace orv::pivotgrid

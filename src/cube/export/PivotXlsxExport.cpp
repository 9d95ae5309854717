#include "cube/export/ExcelNumberFormat.h"
#include "cube/export/PivotExport.h"
#include "cube/export/XlsxZipLevel.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

namespace orv::cube {

using pivot::TPivotFlatCell;
using pivot::TPivotFlatCellKind;

namespace {

// Pixels per character of the spreadsheet's default font, for column widths.
constexpr double PixelsPerCharacter = 7.0;

struct TWorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// One format per look: headers plain or bold, values per number format, plain or bold.
class TXlsxFormats {
public:
    explicit TXlsxFormats(lxw_workbook* workbook) : workbook_(workbook) {}

    lxw_format* Header(bool bold) {
        lxw_format*& format = header_[bold ? 1 : 0];
        if (!format) {
            format = workbook_add_format(workbook_);
            format_set_border(format, LXW_BORDER_THIN);
            format_set_border_color(format, 0xA0A0A0);
            format_set_bg_color(format, 0xF0F0F0);
            format_set_align(format, LXW_ALIGN_LEFT);
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
            if (bold)
                format_set_bold(format);
        }
        return format;
    }

    lxw_format* Value(const pivot::TPivotDisplayFormat* display, bool bold) {
        const std::string& pattern = display ? display->Pattern() : empty_;
        auto [it, added] = values_.try_emplace({pattern, bold}, nullptr);
        if (added) {
            it->second = workbook_add_format(workbook_);
            const std::string code = ExcelNumberFormat(pattern);
            format_set_num_format(it->second, code.c_str());
            if (bold)
                format_set_bold(it->second);
        }
        return it->second;
    }

private:
    lxw_workbook* workbook_;
    lxw_format* header_[2] = {nullptr, nullptr};
    std::map<std::pair<std::string, bool>, lxw_format*> values_;
    std::string empty_;
};

lxw_format* FormatOf(TXlsxFormats& formats, const TPivotFlatCell& cell) {
    if (cell.kind == TPivotFlatCellKind::pfcValue)
        return formats.Value(cell.format, cell.isTotal);
    return formats.Header(cell.isTotal);
}

void WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const TPivotFlatCell& cell,
               lxw_format* format) {
    if (cell.kind == TPivotFlatCellKind::pfcValue) {
        if (cell.value)
            worksheet_write_number(sheet, row, column, *cell.value, format);
        else if (cell.isTotal)
            worksheet_write_blank(sheet, row, column, format);
        return;
    }
    if (cell.IsAreaStart() && !cell.text.empty())
        worksheet_write_string(sheet, row, column, cell.text.c_str(), format);
    else
        worksheet_write_blank(sheet, row, column, format);
}

void SetColumnWidths(lxw_worksheet* sheet, const pivot::TPivotFlatGrid& grid) {
    const pivot::TPivotResult* result = grid.Result();
    if (!result)
        return;
    const auto& rows = result->Rows();
    for (std::size_t l = 0; l < rows.LevelCount(); ++l)
        worksheet_set_column(sheet, static_cast<lxw_col_t>(l), static_cast<lxw_col_t>(l),
                             rows.LevelField(l).width / PixelsPerCharacter, nullptr);
    // Value columns repeat the data fields' widths; one range per data field would need one
    // entry per column, so the widest serves them all.
    int widest = 0;
    for (std::size_t d = 0; d < result->DataFieldCount(); ++d)
        widest = std::max(widest, result->DataField(d).width);
    if (widest > 0 && grid.ColumnCount() > grid.HeaderColumnCount())
        worksheet_set_column(sheet, static_cast<lxw_col_t>(grid.HeaderColumnCount()),
                             static_cast<lxw_col_t>(grid.ColumnCount() - 1),
                             widest / PixelsPerCharacter, nullptr);
}

} // namespace

void WritePivotXlsx(pivot::TPivotFlatGrid grid, const std::string& path) {
    UseFastXlsxZipLevel();
    grid.SetValueTexts(false); // numbers are written as numbers, formatted by the spreadsheet
    if (grid.LineCount() > LXW_ROW_MAX)
        throw TPivotExportError("The pivot has more rows than an Excel worksheet holds (" +
                                std::to_string(LXW_ROW_MAX) + ").");
    if (grid.ColumnCount() > LXW_COL_MAX)
        throw TPivotExportError("The pivot has more columns than an Excel worksheet holds (" +
                                std::to_string(LXW_COL_MAX) + ").");
    // Rows go to disk as they are written (inline strings, no table of them held), and the
    // library's own temporary file lies beside the target rather than in a memory-backed /tmp.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty())
        folder = ".";
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    std::unique_ptr<lxw_workbook, TWorkbookCloser> workbook(
        workbook_new_opt(path.c_str(), &options));
    if (!workbook)
        throw TPivotExportError("Cannot write the file " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Pivot");
    TXlsxFormats formats(workbook.get());
    SetColumnWidths(sheet, grid);
    if (grid.LineCount() > 0)
        worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(grid.HeaderLineCount()),
                               static_cast<lxw_col_t>(grid.HeaderColumnCount()));

    std::vector<TPivotFlatCell> cells;
    for (std::size_t line = 0; line < grid.LineCount(); ++line) {
        const auto row = static_cast<lxw_row_t>(line);
        grid.Line(line, cells);
        for (std::size_t c = 0; c < cells.size(); ++c)
            WriteCell(sheet, row, static_cast<lxw_col_t>(c), cells[c], FormatOf(formats, cells[c]));
        // Rows are written once and in order, so a merged area is declared on its last row,
        // when its earlier rows are already on disk (the declaration writes blanks into them,
        // which the library then drops). An area that starts on this row gets its first cell
        // back, as the declaration blanks that too.
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const TPivotFlatCell& cell = cells[c];
            if ((cell.lineSpan == 1 && cell.columnSpan == 1) ||
                cell.lineOffset + 1 != cell.lineSpan || cell.columnOffset + 1 != cell.columnSpan)
                continue;
            const auto firstRow = static_cast<lxw_row_t>(line - cell.lineOffset);
            const auto firstColumn = static_cast<lxw_col_t>(c - cell.columnOffset);
            lxw_format* format = FormatOf(formats, cell);
            worksheet_merge_range(sheet, firstRow, firstColumn, row, static_cast<lxw_col_t>(c), "",
                                  format);
            if (firstRow == row)
                WriteCell(sheet, row, firstColumn, cells[firstColumn], format);
        }
    }
    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR)
        throw TPivotExportError("Cannot write the file " + path + ": " + lxw_strerror(error));
}

} // namespace orv::cube

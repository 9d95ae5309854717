#include "cube/export/ExcelNumberFormat.h"
#include "cube/export/PivotExport.h"
#include "cube/export/PivotFigureWidths.h"
#include "cube/export/XlsxZipLevel.h"

#include <cmath>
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

// What the library refuses ends the export with the library's reason, rather than leave a
// figure out of a workbook that would then pass for complete.
[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw TPivotExportError("Cannot write the file " + path + ": " + reason);
}

void Check(lxw_error error, const std::string& path) {
    if (error != LXW_NO_ERROR)
        Fail(path, lxw_strerror(error));
}

std::string CellName(lxw_row_t row, lxw_col_t column) {
    char name[LXW_MAX_CELL_NAME_LENGTH];
    lxw_rowcol_to_cell(name, row, column);
    return name;
}

void CheckCell(lxw_error error, const std::string& path, lxw_row_t row, lxw_col_t column) {
    if (error != LXW_NO_ERROR)
        Fail(path, "cell " + CellName(row, column) + ": " + lxw_strerror(error));
}

// One format per look: headers plain or bold, values per number format, plain or bold.
class TXlsxFormats {
public:
    TXlsxFormats(lxw_workbook* workbook, const std::string& path)
        : workbook_(workbook), path_(path) {}

    lxw_format* Header(bool bold) {
        lxw_format*& format = header_[bold ? 1 : 0];
        if (!format) {
            format = Added();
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
            it->second = Added();
            const std::string code = ExcelNumberFormat(pattern);
            format_set_num_format(it->second, code.c_str());
            if (bold)
                format_set_bold(it->second);
        }
        return it->second;
    }

private:
    lxw_format* Added() {
        lxw_format* format = workbook_add_format(workbook_);
        if (!format)
            Fail(path_, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return format;
    }

    lxw_workbook* workbook_;
    const std::string& path_;
    lxw_format* header_[2] = {nullptr, nullptr};
    std::map<std::pair<std::string, bool>, lxw_format*> values_;
    std::string empty_;
};

lxw_format* FormatOf(TXlsxFormats& formats, const TPivotFlatCell& cell) {
    if (cell.kind == TPivotFlatCellKind::pfcValue)
        return formats.Value(cell.format, cell.isTotal);
    return formats.Header(cell.isTotal);
}

lxw_error WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                    const TPivotFlatCell& cell, lxw_format* format) {
    if (cell.kind == TPivotFlatCellKind::pfcValue) {
        if (cell.value)
            return worksheet_write_number(sheet, row, column, *cell.value, format);
        if (cell.isTotal)
            return worksheet_write_blank(sheet, row, column, format);
        return LXW_NO_ERROR;
    }
    if (cell.IsAreaStart() && !cell.text.empty())
        return worksheet_write_string(sheet, row, column, cell.text.c_str(), format);
    return worksheet_write_blank(sheet, row, column, format);
}

// The length of a figure in characters of the spreadsheet's default font: none of a figure's
// characters is wider than a digit, which is what a column's width counts; bold a little
// wider.
double FigureLength(const std::string& text, bool bold) {
    double length = 0;
    for (const char c : text)
        length += (c & 0xC0) != 0x80 ? 1 : 0;
    return bold ? length * 1.1 : length;
}

// The columns of row headers: their fields' widths.
void SetHeaderColumnWidths(lxw_worksheet* sheet, const pivot::TPivotResult& result,
                           const std::string& path) {
    const auto& rows = result.Rows();
    for (std::size_t l = 0; l < rows.LevelCount(); ++l)
        Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(l), static_cast<lxw_col_t>(l),
                                   rows.LevelField(l).width / PixelsPerCharacter, nullptr),
              path);
}

// The value columns: their data fields' widths, or more where a figure needs it (the
// spreadsheet shows "###" for a number wider than its column). Runs of equal widths share
// one entry.
void SetValueColumnWidths(lxw_worksheet* sheet, const pivot::TPivotFlatGrid& grid,
                          const TPivotFigureWidths& figures, const std::string& path) {
    const pivot::TPivotResult& result = *grid.Result();
    const std::size_t dataFields = result.DataFieldCount();
    if (dataFields == 0)
        return;
    std::vector<double> widths;
    for (std::size_t c = grid.HeaderColumnCount(); c < grid.ColumnCount(); ++c) {
        const double field = result.DataField((c - grid.HeaderColumnCount()) % dataFields).width /
                             PixelsPerCharacter;
        widths.push_back(std::max(field, std::ceil(figures.Width(c)) + 1));
    }
    for (std::size_t first = 0; first < widths.size();) {
        std::size_t last = first;
        while (last + 1 < widths.size() && widths[last + 1] == widths[first])
            ++last;
        Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(grid.HeaderColumnCount() + first),
                                   static_cast<lxw_col_t>(grid.HeaderColumnCount() + last),
                                   widths[first], nullptr),
              path);
        first = last + 1;
    }
}

} // namespace

void WritePivotXlsx(pivot::TPivotFlatGrid grid, const std::string& path,
                    const std::string& shownPath) {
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
        throw TPivotExportError("Cannot write the file " + shownPath);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "Pivot");
    if (!sheet)
        Fail(shownPath, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
    TXlsxFormats formats(workbook.get(), shownPath);
    const pivot::TPivotResult* result = grid.Result();
    if (result)
        SetHeaderColumnWidths(sheet, *result, shownPath);
    if (grid.LineCount() > 0)
        worksheet_freeze_panes(sheet, static_cast<lxw_row_t>(grid.HeaderLineCount()),
                               static_cast<lxw_col_t>(grid.HeaderColumnCount()));
    TPivotFigureWidths figures(
        grid.ColumnCount(), result ? result->Symbols() : pivot::TPivotNumberSymbols{},
        [](const std::string& text, bool bold, bool) { return FigureLength(text, bold); });
    auto room = [&](std::size_t column) {
        const std::size_t dataFields = result->DataFieldCount();
        return result->DataField((column - grid.HeaderColumnCount()) % dataFields).width /
                   PixelsPerCharacter -
               1;
    };

    std::vector<TPivotFlatCell> cells;
    for (std::size_t line = 0; line < grid.LineCount(); ++line) {
        const auto row = static_cast<lxw_row_t>(line);
        grid.Line(line, cells);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const TPivotFlatCell& cell = cells[c];
            const auto column = static_cast<lxw_col_t>(c);
            CheckCell(WriteCell(sheet, row, column, cell, FormatOf(formats, cell)), shownPath, row,
                      column);
            if (cell.kind == TPivotFlatCellKind::pfcValue && cell.value && cell.format)
                figures.Add(c, room(c), *cell.value, *cell.format, cell.isTotal);
        }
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
            const lxw_error merged = worksheet_merge_range(sheet, firstRow, firstColumn, row,
                                                           static_cast<lxw_col_t>(c), "", format);
            if (merged != LXW_NO_ERROR)
                Fail(shownPath, "cells " + CellName(firstRow, firstColumn) + ":" +
                                    CellName(row, static_cast<lxw_col_t>(c)) + ": " +
                                    lxw_strerror(merged));
            if (firstRow == row)
                CheckCell(WriteCell(sheet, row, firstColumn, cells[firstColumn], format), shownPath,
                          row, firstColumn);
        }
    }
    if (result)
        SetValueColumnWidths(sheet, grid, figures, shownPath);
    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR)
        Fail(shownPath, lxw_strerror(error));
}

} // namespace orv::cube

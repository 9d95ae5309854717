#pragma once

#include "pivot/TPivotResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The laid-out grid as lines of cells: what the clipboard, the text output of the command
// line and every export write. One way to read headers, so that they all agree.
//
// Lines: one per column level (the corner beside them), then the caption line (the row fields'
// captions over the row headers, each data field's caption over its values), then one line per
// row item. Columns: one per row level (at least one), then one per cell column (column item
// * data fields + data field; one per column item without data fields).
//
// A header that covers several cells (a group over its children, a total over the levels
// below it, the corner) is one merged area: every cell of it knows the area's size and its own
// place in it. Its text stands on the area's first cell and, so that every line and column
// can be read alone, on the cells it covers along its axis; cells it covers across levels are
// empty.
namespace orv::pivot {

class TPivotEngine;

enum class TPivotFlatCellKind : std::uint8_t {
    pfcCorner,       // beside the column headers, above the row headers
    pfcFieldCaption, // a row field's caption (caption line)
    pfcDataCaption,  // a data field's caption over its values (caption line)
    pfcColumnHeader, // a column header item
    pfcRowHeader,    // a row header item
    pfcValue,        // a summary
};

struct TPivotFlatCell {
    TPivotFlatCellKind kind = TPivotFlatCellKind::pfcCorner;
    // Headers: what the header stands for. Values: the grand total when the row or column is
    // one, else a (custom) total, else "Others", else a plain value (the single item of an
    // axis without fields counts as a plain value).
    TPivotItemKind item = TPivotItemKind::pikValue;
    bool isTotal = false;        // a total, custom total or grand total header, or a value of one
    std::string text;            // as displayed
    std::optional<double> value; // values only; empty for an empty cell
    const TPivotDisplayFormat* format = nullptr; // values: the format `text` was written with
    int dataField = -1;                          // values and data captions
    // The merged area the cell lies in (1 x 1 for a plain cell) and the cell's place in it.
    std::uint32_t lineSpan = 1;
    std::uint32_t columnSpan = 1;
    std::uint32_t lineOffset = 0;
    std::uint32_t columnOffset = 0;

    bool IsAreaStart() const { return lineOffset == 0 && columnOffset == 0; }
};

// A part of the grid: row items [firstRow, lastRow] and cell columns [firstColumn,
// lastColumn]. Header lines and header columns always come with it.
struct TPivotFlatRange {
    std::size_t firstRow = 0;
    std::size_t lastRow = 0;
    std::size_t firstColumn = 0;
    std::size_t lastColumn = 0;
};

// Reads a result line by line; nothing is built ahead, so a writer that streams lines holds
// one line at a time. The result must outlive the grid. Spans are cut to the range.
class TPivotFlatGrid {
public:
    // An empty grid: no lines (no cube loaded).
    TPivotFlatGrid() = default;
    explicit TPivotFlatGrid(const TPivotResult& result);
    // `range` must lie inside the result.
    TPivotFlatGrid(const TPivotResult& result, const TPivotFlatRange& range);

    // The result of `definition` with every group expanded, computed aside: the caller's
    // definition and whatever result it shows stay as they are. Throws like Compute.
    static std::shared_ptr<const TPivotResult> ExpandedResult(TPivotEngine& engine,
                                                              const TPivotDefinition& definition);

    // Off: value cells come without their text, for a writer that writes numbers only.
    void SetValueTexts(bool on) { valueTexts_ = on; }

    const TPivotResult* Result() const { return result_; }
    std::size_t HeaderLineCount() const { return result_ ? columnLevels_ + 1 : 0; }
    std::size_t LineCount() const { return result_ ? HeaderLineCount() + rowCount_ : 0; }
    std::size_t HeaderColumnCount() const { return result_ ? rowLevels_ : 0; }
    std::size_t ColumnCount() const { return result_ ? rowLevels_ + columnCount_ : 0; }
    std::size_t ColumnLevelCount() const { return columnLevels_; }

    // Fills `cells` with the line's ColumnCount() cells (reusing their storage).
    void Line(std::size_t line, std::vector<TPivotFlatCell>& cells) const;

private:
    void ColumnLevelLine(std::size_t level, std::vector<TPivotFlatCell>& cells) const;
    void CaptionLine(std::vector<TPivotFlatCell>& cells) const;
    void BodyLine(std::size_t rowItem, std::vector<TPivotFlatCell>& cells) const;

    const TPivotResult* result_ = nullptr;
    std::size_t slots_ = 1;     // cell columns per column item
    std::size_t rowLevels_ = 1; // header columns
    std::size_t columnLevels_ = 0;
    std::size_t firstRow_ = 0, rowCount_ = 0;
    std::size_t firstColumn_ = 0, columnCount_ = 0;
    bool valueTexts_ = true;
};

} // namespace orv::pivot

/*
 * Writes the flat grid as XML in one namespace. The root carries the grid's dimensions and is
 * followed by a fields section listing the result's row, column and data fields. Then comes one
 * line element per grid line, holding one element per area start cell, named after the cell's
 * kind. Each line is built in a string and streamed whole. Value cells carry the raw number beside
 * the shown text, so a reader need not parse formatted figures.
 */
#include "cube/export/PivotExport.h"
#include "cube/export/PivotMarkup.h"
#include "pivot/PivotGridText.h"
#include "pivot/PivotSummary.h"

#include <cmath>
#include <ostream>
#include <vector>

// The structure is described by pivot-export.xsd beside this file.
namespace orv::cube {

using pivot::TPivotFlatCell;
using pivot::TPivotFlatCellKind;

namespace {

const char* const Namespace = "urn:orvalon:pivot-export:1";

const char* ElementName(TPivotFlatCellKind kind) {
    switch (kind) {
    case TPivotFlatCellKind::pfcCorner:
        return "corner";
    case TPivotFlatCellKind::pfcFieldCaption:
        return "fieldCaption";
    case TPivotFlatCellKind::pfcDataCaption:
        return "dataCaption";
    case TPivotFlatCellKind::pfcColumnHeader:
        return "columnHeader";
    case TPivotFlatCellKind::pfcRowHeader:
        return "rowHeader";
    case TPivotFlatCellKind::pfcValue:
        return "value";
    }
    return "value";
}

// Values go through AppendEscaped, which also escapes the double quote that delimits them.
void Attribute(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value);
    out += '"';
}

// NaN and infinities are spelled as XML Schema's double type spells them; finite values use the
// pivot's raw number text.
std::string RawXmlDouble(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    return pivot::RawNumberText(value);
}

// `index` is the position within the field's own list, so row, column and data field indices each
// start at 0. The summary is written only for data fields, and the format only when one is set.
void AppendField(std::string& out, const char* element, const pivot::TPivotField& field,
                 std::size_t index, bool data) {
    out += "    <";
    out += element;
    Attribute(out, "index", std::to_string(index));
    Attribute(out, "name", field.columnName);
    Attribute(out, "caption", field.DisplayCaption());
    if (data)
        Attribute(out, "summary", pivot::SummaryTypeToText(field.summaryKind));
    if (!field.displayFormat.empty())
        Attribute(out, "format", field.displayFormat);
    out += "/>\n";
}

void AppendCell(std::string& out, const TPivotFlatCell& cell, std::size_t column) {
    const char* element = ElementName(cell.kind);
    out += "    <";
    out += element;
    // `column` is the grid column where the area starts. The spans give its extent, and an omitted
    // span means 1.
    Attribute(out, "column", std::to_string(column));
    if (cell.columnSpan > 1)
        Attribute(out, "columnSpan", std::to_string(cell.columnSpan));
    if (cell.lineSpan > 1)
        Attribute(out, "lineSpan", std::to_string(cell.lineSpan));
    // Only headers and values have an item kind; corners and captions carry none.
    if (cell.kind == TPivotFlatCellKind::pfcColumnHeader ||
        cell.kind == TPivotFlatCellKind::pfcRowHeader || cell.kind == TPivotFlatCellKind::pfcValue)
        Attribute(out, "item", ItemKindName(cell.item));
    // A negative dataField means the cell belongs to no data field, so the attribute is left out.
    if (cell.dataField >= 0)
        Attribute(out, "dataField", std::to_string(cell.dataField));
    if (cell.value)
        Attribute(out, "raw", RawXmlDouble(*cell.value));
    // A cell without text becomes a self-closing element.
    if (cell.text.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    AppendEscaped(out, cell.text);
    out += "</";
    out += element;
    out += ">\n";
}

} // namespace

void WritePivotXml(std::ostream& out, const pivot::TPivotFlatGrid& grid) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<pivot";
    Attribute(text, "xmlns", Namespace);
    Attribute(text, "lines", std::to_string(grid.LineCount()));
    Attribute(text, "columns", std::to_string(grid.ColumnCount()));
    Attribute(text, "headerLines", std::to_string(grid.HeaderLineCount()));
    Attribute(text, "headerColumns", std::to_string(grid.HeaderColumnCount()));
    text += ">\n  <fields>\n";
    // A grid without a result writes an empty fields element.
    if (const pivot::TPivotResult* result = grid.Result()) {
        const auto& rows = result->Rows();
        for (std::size_t l = 0; l < rows.LevelCount(); ++l)
            AppendField(text, "rowField", rows.LevelField(l), l, false);
        const auto& columns = result->Columns();
        for (std::size_t l = 0; l < columns.LevelCount(); ++l)
            AppendField(text, "columnField", columns.LevelField(l), l, false);
        for (std::size_t d = 0; d < result->DataFieldCount(); ++d)
            AppendField(text, "dataField", result->DataField(d), d, true);
    }
    text += "  </fields>\n";
    out << text;
    std::vector<TPivotFlatCell> cells;
    for (std::size_t line = 0; line < grid.LineCount(); ++line) {
        grid.Line(line, cells);
        text = "  <line";
        Attribute(text, "index", std::to_string(line));
        // Lines before HeaderLineCount are marked "header", the rest "body".
        Attribute(text, "part", line < grid.HeaderLineCount() ? "header" : "body");
        text += ">\n";
        // Covered cells are skipped, but `column` still counts them, so each area's position stays
        // exact.
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (cells[c].IsAreaStart())
                AppendCell(text, cells[c], c);
        text += "  </line>\n";
        out << text;
    }
    out << "</pivot>\n";
}

} // namespace orv::cube

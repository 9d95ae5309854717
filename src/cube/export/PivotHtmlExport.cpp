/*
 * Renders the flat grid as a standalone HTML page with one table row per grid line. Header lines
 * go in thead and the rest in tbody, and each merged area is emitted once, at its start cell, with
 * colspan and rowspan. Totals get the bold "total" class and "others" items a class of their own.
 * The escaping and item-kind naming defined here are shared with the XML writer.
 */
#include "cube/export/PivotExport.h"
#include "cube/export/PivotMarkup.h"

#include <ostream>
#include <vector>

namespace orv::cube {

using pivot::TPivotFlatCell;
using pivot::TPivotFlatCellKind;
using pivot::TPivotItemKind;

// Quotes are escaped too, so the same text is usable inside attribute values as well as element
// content.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // The cast makes bytes from 0x80 up pass unchanged, so UTF-8 multi-byte text stays
            // intact; only ASCII control characters are dropped.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += c;
        }
    }
}

const char* ItemKindName(TPivotItemKind kind) {
    switch (kind) {
    case TPivotItemKind::pikValue:
        return "value";
    case TPivotItemKind::pikTotal:
        return "total";
    case TPivotItemKind::pikCustomTotal:
        return "customTotal";
    case TPivotItemKind::pikGrandTotal:
        return "grandTotal";
    case TPivotItemKind::pikOthers:
        return "others";
    }
    // Reached only for a value outside the enumerators, which falls back to "value".
    return "value";
}

namespace {

const char* const PageStart = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8"/>
<title>Orvalon</title>
<style>
table { border-collapse: collapse; font-family: Arial, Helvetica, sans-serif; font-size: 13px; }
th, td { border: 1px solid #a0a0a0; padding: 2px 6px; white-space: nowrap; }
th { background: #f0f0f0; font-weight: normal; text-align: left; vertical-align: top; }
td { text-align: right; }
.total { font-weight: bold; }
</style>
</head>
<body>
<table>
)";

const char* const PageEnd = "</table>\n</body>\n</html>\n";

// A total that is also an "others" item gets "total", since that test comes first.
const char* CellClass(const TPivotFlatCell& cell) {
    if (cell.isTotal)
        return "total";
    if (cell.item == TPivotItemKind::pikOthers)
        return "others";
    return nullptr;
}

void AppendCell(std::string& out, const TPivotFlatCell& cell) {
    // Every cell but a value (corner, captions, headers) becomes a th.
    const bool header = cell.kind != TPivotFlatCellKind::pfcValue;
    out += header ? "<th" : "<td";
    if (const char* cls = CellClass(cell)) {
        out += " class=\"";
        out += cls;
        out += '"';
    }
    if (cell.columnSpan > 1)
        out += " colspan=\"" + std::to_string(cell.columnSpan) + '"';
    if (cell.lineSpan > 1)
        out += " rowspan=\"" + std::to_string(cell.lineSpan) + '"';
    out += '>';
    AppendEscaped(out, cell.text);
    out += header ? "</th>" : "</td>";
}

} // namespace

void WritePivotHtml(std::ostream& out, const pivot::TPivotFlatGrid& grid) {
    out << PageStart;
    std::vector<TPivotFlatCell> cells;
    std::string text;
    // Each line is built in one string and streamed whole, so only one line's markup is held at a
    // time.
    for (std::size_t line = 0; line < grid.LineCount(); ++line) {
        text.clear();
        if (line == 0)
            text += "<thead>\n";
        else if (line == grid.HeaderLineCount())
            text += "<tbody>\n";
        grid.Line(line, cells);
        text += "<tr>";
        for (const auto& cell : cells)
            if (cell.IsAreaStart())
                AppendCell(text, cell);
        text += "</tr>\n";
        if (line + 1 == grid.HeaderLineCount())
            text += "</thead>\n";
        else if (line + 1 == grid.LineCount())
            text += "</tbody>\n";
        out << text;
    }
    out << PageEnd;
}

} // namespace orv::cube

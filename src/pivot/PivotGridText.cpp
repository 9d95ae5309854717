/*
 * Turns a pivot result into text cells and writes them in three forms: tab-separated, CSV and
 * aligned columns. MakePivotGridText reads the flat grid line by line into strings, and when asked
 * puts each value cell's raw number text in place of its displayed text. WritePivotCsv and
 * WritePivotText then work on that whole grid, while WritePivotTabbed reads the flat grid
 * directly.
 */
#include "pivot/PivotGridText.h"

#include "text/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace orv::pivot {

namespace {

std::size_t DisplayWidth(const std::string& text) {
    // Code points, which is close enough for aligning in a terminal.
    return text::CodePointCount(text);
}

} // namespace

std::string RawNumberText(double value) {
    char buffer[64];
    const char* end;
    // Whole numbers below 1e15 take the integer path so they come out with every digit, e.g. 1e10
    // as 10000000000 rather than the shortest form 1e+10; -0.0 prints as 0. NaN and the infinities
    // fail this test and take the double path.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
    else
        end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(static_cast<const char*>(buffer), end);
}

TPivotGridText MakePivotGridText(const TPivotResult& result, bool raw) {
    const TPivotFlatGrid flat(result);
    TPivotGridText grid;
    grid.headerLines = flat.HeaderLineCount();
    grid.headerColumns = flat.HeaderColumnCount();
    std::vector<TPivotFlatCell> cells;
    for (std::size_t line = 0; line < flat.LineCount(); ++line) {
        flat.Line(line, cells);
        std::vector<std::string> texts;
        texts.reserve(cells.size());
        // The scratch cells are refilled for each line, so their texts are moved out rather than
        // copied; a raw value cell that has no value becomes an empty string.
        for (auto& cell : cells) {
            if (raw && cell.kind == TPivotFlatCellKind::pfcValue)
                texts.push_back(cell.value ? RawNumberText(*cell.value) : std::string());
            else
                texts.push_back(std::move(cell.text));
        }
        grid.lines.push_back(std::move(texts));
    }
    return grid;
}

void WritePivotTabbed(std::ostream& out, const TPivotFlatGrid& grid) {
    std::vector<TPivotFlatCell> cells;
    std::string text;
    for (std::size_t line = 0; line < grid.LineCount(); ++line) {
        grid.Line(line, cells);
        text.clear();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i)
                text += '\t';
            for (char c : cells[i].text)
                text += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        }
        text += '\n';
        out << text;
    }
}

void WritePivotCsv(std::ostream& out, const TPivotGridText& grid) {
    for (const auto& line : grid.lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i)
                out << ',';
            const std::string& cell = line[i];
            if (cell.find_first_of(",\"\r\n") == std::string::npos) {
                out << cell;
                continue;
            }
            out << '"';
            // Quotes inside a field are doubled, so a"b is written "a""b".
            for (char c : cell) {
                if (c == '"')
                    out << '"';
                out << c;
            }
            out << '"';
        }
        out << '\n';
    }
}

void WritePivotText(std::ostream& out, const TPivotGridText& grid) {
    std::vector<std::size_t> widths;
    // First pass: each column's width is its widest cell over all lines, counted in code points;
    // lines may differ in length.
    for (const auto& line : grid.lines) {
        if (widths.size() < line.size())
            widths.resize(line.size(), 0);
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(line[i]));
    }
    for (const auto& line : grid.lines) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i)
                text += "  ";
            const std::string padding(widths[i] - DisplayWidth(line[i]), ' ');
            // Example with widths 5 and 3 and one header column: the line ab, 7 becomes "ab   ",
            // two spaces, then "  7".
            text += i < grid.headerColumns ? line[i] + padding : padding + line[i];
        }
        // Left-aligned last cells leave trailing spaces, which are dropped.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out << text << '\n';
    }
}

} // namespace orv::pivot

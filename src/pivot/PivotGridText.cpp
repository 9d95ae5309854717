#include "pivot/PivotGridText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

namespace orv::pivot {

namespace {

std::string HeaderText(const TPivotAxis& axis, std::size_t item, std::size_t level) {
    const TPivotHeaderCell cell = axis.HeaderCell(item, level);
    return cell.level == level ? cell.caption : std::string();
}

std::size_t DisplayWidth(const std::string& text) {
    // Code points, which is close enough for aligning in a terminal.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

std::string RawNumberText(double value) {
    char buffer[64];
    const char* end;
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
    else
        end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(static_cast<const char*>(buffer), end);
}

TPivotGridText MakePivotGridText(const TPivotResult& result, bool raw) {
    TPivotGridText grid;
    const TPivotAxis& rows = result.Rows();
    const TPivotAxis& columns = result.Columns();
    const std::size_t dataFields = result.DataFieldCount();
    const std::size_t rowLevels = std::max<std::size_t>(1, rows.LevelCount());
    grid.headerColumns = rowLevels;
    grid.headerLines = columns.LevelCount() + 1;

    for (std::size_t level = 0; level < columns.LevelCount(); ++level) {
        std::vector<std::string> line(rowLevels);
        for (std::size_t c = 0; c < columns.ItemCount(); ++c) {
            const std::string text = HeaderText(columns, c, level);
            for (std::size_t d = 0; d < dataFields; ++d)
                line.push_back(text);
        }
        grid.lines.push_back(std::move(line));
    }
    std::vector<std::string> captions(rowLevels);
    for (std::size_t level = 0; level < rows.LevelCount(); ++level)
        captions[level] = rows.LevelField(level).DisplayCaption();
    for (std::size_t c = 0; c < columns.ItemCount(); ++c)
        for (std::size_t d = 0; d < dataFields; ++d)
            captions.push_back(result.DataField(d).DisplayCaption());
    grid.lines.push_back(std::move(captions));

    for (std::size_t r = 0; r < rows.ItemCount(); ++r) {
        std::vector<std::string> line;
        for (std::size_t level = 0; level < rowLevels; ++level)
            line.push_back(rows.LevelCount() ? HeaderText(rows, r, level) : rows.Caption(r));
        for (std::size_t c = 0; c < columns.ItemCount(); ++c)
            for (std::size_t d = 0; d < dataFields; ++d) {
                TPivotCell cell = result.Cell(r, c, d);
                if (raw)
                    line.push_back(cell.value ? RawNumberText(*cell.value) : std::string());
                else
                    line.push_back(std::move(cell.text));
            }
        grid.lines.push_back(std::move(line));
    }
    return grid;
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
            text += i < grid.headerColumns ? line[i] + padding : padding + line[i];
        }
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out << text << '\n';
    }
}

} // namespace orv::pivot

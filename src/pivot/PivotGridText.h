#pragma once

#include "pivot/TPivotFlatGrid.h"
#include "pivot/TPivotResult.h"

#include <iosfwd>
#include <string>
#include <vector>

// The laid-out grid as plain cells, for the command line, the text exports and tests.
namespace orv::pivot {

// The lines of TPivotFlatGrid as texts. `raw` writes values unformatted with "." as decimal
// point and full precision.
struct TPivotGridText {
    std::size_t headerLines = 0;
    std::size_t headerColumns = 0; // leading cells of each line that hold row headers
    std::vector<std::vector<std::string>> lines;
};

TPivotGridText MakePivotGridText(const TPivotResult& result, bool raw);

// Tab-separated lines, one per line of the grid, texts as displayed; tabs and line breaks
// inside texts become spaces. Streams: one line is held at a time.
void WritePivotTabbed(std::ostream& out, const TPivotFlatGrid& grid);

// Shortest text that reads back as the same number, "." as decimal point.
std::string RawNumberText(double value);

// CSV: "," between cells, fields quoted when they hold a comma, quote or line break.
void WritePivotCsv(std::ostream& out, const TPivotGridText& grid);
// Aligned columns for reading: header cells left-aligned, values right-aligned.
void WritePivotText(std::ostream& out, const TPivotGridText& grid);

} // namespace orv::pivot

#pragma once

#include "pivot/TPivotResult.h"

#include <iosfwd>
#include <string>
#include <vector>

// The laid-out grid as plain cells, for the command line, the text exports and tests.
namespace orv::pivot {

// One line per column level (the data-field captions always last, the row fields' captions
// before them), then one line per row item: its header cells (one per row level; a group's
// caption is repeated on every line it spans, cells to the right of a total's or collapsed
// group's caption are empty), then one cell per column item and data field. `raw` writes
// values unformatted with "." as decimal point and full precision.
struct TPivotGridText {
    std::size_t headerLines = 0;
    std::size_t headerColumns = 0; // leading cells of each line that hold row headers
    std::vector<std::vector<std::string>> lines;
};

TPivotGridText MakePivotGridText(const TPivotResult& result, bool raw);

// Shortest text that reads back as the same number, "." as decimal point.
std::string RawNumberText(double value);

// CSV: "," between cells, fields quoted when they hold a comma, quote or line break.
void WritePivotCsv(std::ostream& out, const TPivotGridText& grid);
// Aligned columns for reading: header cells left-aligned, values right-aligned.
void WritePivotText(std::ostream& out, const TPivotGridText& grid);

} // namespace orv::pivot

#pragma once

#include <string>
#include <string_view>

namespace orv::cube {

// The spreadsheet number format that shows numbers as a display format pattern does (see
// TPivotDisplayFormat): sections, digit placeholders, grouping, decimals and exponents carry
// over; literal text is quoted so that the spreadsheet does not read letters, "%" or "," as
// codes of its own; an empty negative section becomes the first behind a minus sign, an empty
// zero section is left out. An empty pattern gives "General".
std::string ExcelNumberFormat(std::string_view pattern);

} // namespace orv::cube

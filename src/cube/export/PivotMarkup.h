#pragma once

#include "pivot/TPivotFlatGrid.h"

#include <string>
#include <string_view>

// Helpers shared by the web page and the XML writer.
namespace orv::cube {

// Appends `text` with &, <, >, " and ' escaped; control characters other than tab, line feed
// and carriage return (not allowed in XML) are dropped.
void AppendEscaped(std::string& out, std::string_view text);

// "value", "total", "customTotal", "grandTotal", "others".
const char* ItemKindName(pivot::TPivotItemKind kind);

} // namespace orv::cube

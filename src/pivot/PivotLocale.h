#pragma once

#include "pivot/TPivotDisplayFormat.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The engine's two dependencies on the user's locale, kept in one place: number separators
// and the collation of text groups. Both read the default QLocale at the time of the call.
namespace orv::pivot {

TPivotNumberSymbols NumberSymbolsFromLocale();

// Positions 0..n-1 of `texts` ordered by the locale's collation; equal texts by bytes.
std::vector<std::uint32_t> CollationOrder(const std::vector<std::string_view>& texts);

} // namespace orv::pivot

#pragma once

#include <cstdint>
#include <string>
#include <variant>

// Enumerations and the group value type shared by the definition, the engine and the result.
namespace orv::pivot {

// Numbering follows the stored `Area` column of the layout table.
enum class TPivotArea : std::uint8_t { pvaColumn = 0, pvaRow = 1, pvaFilter = 2, pvaData = 3 };

// Order of the stored summary texts; the numbering is the order in which texts are matched.
enum class TPivotSummaryKind : std::uint8_t {
    pskCount,
    pskSum,
    pskMin,
    pskMax,
    pskAverage,
    pskStdDev,
    pskStdDevPop,
    pskVariance,
    pskVariancePop,
};
inline constexpr int PivotSummaryKindCount = 9;

enum class TPivotTotalsDisplay : std::uint8_t { ptdAutomatic, ptdCustomOnly, ptdNone };
enum class TPivotSortOrder : std::uint8_t { psoAscending, psoDescending };
enum class TPivotTotalsLocation : std::uint8_t { ptlFar = 0, ptlNear = 1 };
enum class TPivotAxisKind : std::uint8_t { paxRows, paxColumns };

// What a header item on an axis stands for.
enum class TPivotItemKind : std::uint8_t {
    pikValue,       // a group of the field at the item's level (possibly collapsed)
    pikTotal,       // the automatic total of a group
    pikCustomTotal, // one of a field's custom totals for a group
    pikGrandTotal,  // the whole axis
    pikOthers,      // the groups beyond a field's top value count, combined
};

// A group value as the user sees it: null, text, or a number (integers are kept exact).
// Dates, times and booleans are numbers in the storage of their column (see TPivotSource.h).
using TPivotValue = std::variant<std::monostate, std::string, std::int64_t, double>;

inline bool IsNull(const TPivotValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

} // namespace orv::pivot

#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotEngine.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace orv::pivotgrid {

// One value a field takes in the table, as the filter popup lists it.
struct TPivotFieldValue {
    pivot::TPivotValue value;
    QString label;
    bool shown = true; // passes the field's current value filter
};

// The values that occur in a field's column, in ascending group order (null first, text by
// the locale's collation), labelled as the grid labels groups; `shown` follows the field's
// value filter. Read from the groups the engine keeps for the column, so opening a filter
// does not read the rows again. Throws TPivotError for an unknown column.
std::vector<TPivotFieldValue> ListFieldValues(pivot::TPivotEngine& engine,
                                              const pivot::TPivotField& field);

// The label of the null value, which groups show as an empty header.
QString BlankValueLabel();

} // namespace orv::pivotgrid

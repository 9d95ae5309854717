#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotDisplayFormat.h"
#include "pivot/TPivotSource.h"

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

// The values that occur in a column, in the field's ascending group order (null first,
// text by the locale's collation), labelled as the grid labels groups; `shown` follows the
// field's value filter. One pass over the column.
std::vector<TPivotFieldValue> ListFieldValues(const pivot::TPivotSource& source,
                                              const pivot::TPivotField& field,
                                              const pivot::TPivotNumberSymbols& symbols);

// The label of the null value, which groups show as an empty header.
QString BlankValueLabel();

} // namespace orv::pivotgrid

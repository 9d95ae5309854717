#pragma once

#include "pivot/TPivotDefinition.h"
#include "pivot/TPivotSource.h"

// The three first pivots of the benchmarks on the synthetic cube.
namespace orv::bench {

// 1: Region > Country by Year, sum(Amount), all totals. 2: Customer by Year, sum(Amount) and
// average(Quantity), with totals. 3: Region > Product, sum(Amount), the ten largest products
// of each region and the rest as "Others".
pivot::TPivotDefinition SyntheticPivotTask(const pivot::TPivotSource& source, int task);

} // namespace orv::bench

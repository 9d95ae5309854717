#pragma once

#include "PivotTestTable.h"

namespace orv::pivotgrid::test {

using TGridTestTable = pivot::test::TTestTable;

// Seven sales: Region, Country, Year, Amount, Quantity.
TGridTestTable SalesTable();

} // namespace orv::pivotgrid::test

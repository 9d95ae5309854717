/*
 * Builds the seven-row sales table that the grid tests share, with Year and Quantity as integer
 * columns, Amount as real numbers, and no nulls.
 */
#include "GridTestTable.h"

namespace orv::pivotgrid::test {

TGridTestTable SalesTable() {
    TGridTestTable table;
    table.AddText("Region", {"North", "North", "North", "South", "South", "South", "East"});
    table.AddText("Country", {"Sweden", "Sweden", "Norway", "Spain", "Spain", "Italy", "Poland"});
    table.AddInt("Year", {2023, 2024, 2023, 2023, 2024, 2023, 2023});
    table.AddReal("Amount", {100.5, 200, 50, 300, 1125, 80, 60});
    table.AddInt("Quantity", {3, 5, 1, 6, 2, 2, 3});
    return table;
}

} // namespace orv::pivotgrid::test

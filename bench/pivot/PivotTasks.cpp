/*
 * Builds a pivot definition from the source's fields and places them for one of three benchmark
 * layouts. Task 1 and task 2 pick their own layouts, and any other number gets the third.
 */
#include "PivotTasks.h"

namespace orv::bench {

using namespace orv::pivot;

TPivotDefinition SyntheticPivotTask(const TPivotSource& source, int task) {
    TPivotDefinition d = TPivotDefinition::FromSource(source);
    if (task == 1) {
        d.MoveField("Region", TPivotArea::pvaRow, 0);
        d.MoveField("Country", TPivotArea::pvaRow, 1);
        d.MoveField("Year", TPivotArea::pvaColumn, 0);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
    } else if (task == 2) {
        d.MoveField("Customer", TPivotArea::pvaRow, 0);
        d.MoveField("Year", TPivotArea::pvaColumn, 0);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
        d.MoveField("Quantity", TPivotArea::pvaData, 1);
        // Amount stays a sum; only Quantity, the second data field, is switched to an average.
        d.FindField("Quantity")->summaryKind = TPivotSummaryKind::pskAverage;
    } else {
        d.MoveField("Region", TPivotArea::pvaRow, 0);
        d.MoveField("Product", TPivotArea::pvaRow, 1);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
        // Products are ranked within each region by their Amount totals, largest first. Ten are
        // kept and the remainder is folded into one Others group.
        TPivotField& product = *d.FindField("Product");
        product.sortBySummaryField = "Amount";
        product.sortOrder = TPivotSortOrder::psoDescending;
        product.topValueCount = 10;
        product.showOthers = true;
    }
    return d;
}

} // namespace orv::bench

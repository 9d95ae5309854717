#pragma once

#include "cube/TCubeDocument.h"

namespace orv::cube::test {

// Sales by customer and region: Customer > Region in the row area, the sum of Amount as data.
// Each customer has two regions, so that its totals show.
inline void FillSales(TCubeDocument& document) {
    auto& table = document.mtbMemTableMain();
    table.AddFieldDef("Customer", memtable::TmtbFieldType::ftString, 20);
    table.AddFieldDef("Region", memtable::TmtbFieldType::ftString, 20);
    table.AddFieldDef("Amount", memtable::TmtbFieldType::ftFloat);
    table.AddFieldDef("Branch", memtable::TmtbFieldType::ftString, 20);
    table.Open();
    const struct {
        const char* customer;
        const char* region;
        double amount;
    } rows[] = {{"Alice", "North", 10},
                {"Alice", "South", 30},
                {"Bob", "North", 5},
                {"Bob", "South", 7},
                {"Bob", "South", 9}};
    for (const auto& row : rows) {
        table.Append();
        table.FieldByName("Customer").SetAsString(row.customer);
        table.FieldByName("Region").SetAsString(row.region);
        table.FieldByName("Amount").SetAsFloat(row.amount);
        table.FieldByName("Branch").SetAsString("Main");
        table.Post();
    }
    document.ResetPivotFields();
    pivot::TPivotDefinition definition = document.Definition();
    definition.MoveField("Customer", pivot::TPivotArea::pvaRow, 0);
    definition.MoveField("Region", pivot::TPivotArea::pvaRow, 1);
    definition.MoveField("Amount", pivot::TPivotArea::pvaData, 0);
    definition.FindField("Amount")->displayFormat = "#0.00";
    definition.FindField("Customer")->displayFormat = "0.0#";
    document.SetDefinition(definition);
    // The layout as the grid arranged it, as saving a layout captures it.
    document.CaptureLayout();
    document.SetCubeModified(false);
}

} // namespace orv::cube::test

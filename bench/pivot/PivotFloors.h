#pragma once

#include "pivot/TPivotSource.h"

#include <cstdint>

// The floors of the pivot benchmark: what a plain single-threaded loop over dictionary codes
// costs for the same numbers, written for this cube and nothing else. Each reads exactly the
// columns its task names, adds the rows into leaf cells and derives every total from the
// leaf cells, as the engine's state holds them.
namespace orv::bench {

struct TFloorColumns {
    const pivot::TPivotColumn* region = nullptr;
    const pivot::TPivotColumn* country = nullptr;
    const pivot::TPivotColumn* product = nullptr;
    const pivot::TPivotColumn* customer = nullptr;
    const pivot::TPivotColumn* year = nullptr;
    const pivot::TPivotColumn* quantity = nullptr;
    const pivot::TPivotColumn* amount = nullptr;
    std::size_t rows = 0;
    std::int32_t firstYear = 0; // year range, known up front like a dictionary's size
    std::int32_t years = 0;

    explicit TFloorColumns(const pivot::TPivotSource& source);
};

// Region > Country by Year, sum(Amount), with region, country, year and grand totals.
// Returns the grand total.
double FloorRegionCountryYear(const TFloorColumns& c);
// Customer by Year, sum(Amount) and the sum and count for average(Quantity), with customer,
// year and grand totals. Returns the grand total of Amount.
double FloorCustomerYear(const TFloorColumns& c);
// Region > Product, sum(Amount); per region the ten largest products, the rest summed as
// "Others", and the region totals. Returns the sum of the "Others" groups.
double FloorRegionTopProducts(const TFloorColumns& c);

} // namespace orv::bench

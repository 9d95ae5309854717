/*
 * Computes the three tasks' results with plain loops over dictionary codes. The constructor
 * resolves the seven named columns once and takes the year span from the Year values. Each Floor
 * function then adds rows into a dense array of leaf cells, indexed by codes and year offset. In a
 * second pass it derives its totals from those cells.
 */
#include "PivotFloors.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::bench {

namespace {

// A negative index from FindColumn means the source has no such column. Construction then fails
// with an exception naming it, so no member is left holding a null pointer.
const pivot::TPivotColumn* Find(const pivot::TPivotSource& source, const char* name) {
    const int index = source.FindColumn(name);
    if (index < 0)
        throw std::runtime_error(std::string("no column ") + name);
    return &source.columns[static_cast<std::size_t>(index)];
}

} // namespace

TFloorColumns::TFloorColumns(const pivot::TPivotSource& source)
    : region(Find(source, "Region")), country(Find(source, "Country")),
      product(Find(source, "Product")), customer(Find(source, "Customer")),
      year(Find(source, "Year")), quantity(Find(source, "Quantity")),
      amount(Find(source, "Amount")), rows(source.rowCount) {
    const auto& values = year->int32Values;
    if (values.empty())
        return;
    // With no Year values, firstYear and years keep their zero defaults. Otherwise the span runs
    // from min to max inclusive: values from 2019 to 2023 give firstYear 2019 and years 5. Each
    // row's year then maps to a slot from 0 to 4 by subtracting firstYear.
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    firstYear = *lo;
    years = *hi - *lo + 1;
}

double FloorRegionCountryYear(const TFloorColumns& c) {
    const std::size_t regions = c.region->dictionarySize, countries = c.country->dictionarySize;
    const std::size_t years = static_cast<std::size_t>(c.years);
    // Leaf cells are region-major, then country, then year offset. Take 4 countries, 5 years and
    // firstYear 2019: region code 2, country code 1 and year 2022 land at (2*4+1)*5+3 = 48. Every
    // code has to be below its dictionary's size.
    std::vector<double> leaf(regions * countries * years);
    const std::uint32_t* region = c.region->codes.data();
    const std::uint32_t* country = c.country->codes.data();
    const std::int32_t* year = c.year->int32Values.data();
    const double* amount = c.amount->doubleValues.data();
    const std::int32_t firstYear = c.firstYear;
    for (std::size_t i = 0; i < c.rows; ++i)
        leaf[(region[i] * countries + country[i]) * years +
             static_cast<std::size_t>(year[i] - firstYear)] += amount[i];

    std::vector<double> countryTotal(regions * countries), regionYear(regions * years),
        regionTotal(regions), yearTotal(years);
    double grand = 0;
    // Each leaf cell is added once into its country, region-year, region and year totals and into
    // grand. Totals are thus built from the cells, not by reading the rows again.
    for (std::size_t r = 0; r < regions; ++r)
        for (std::size_t k = 0; k < countries; ++k)
            for (std::size_t y = 0; y < years; ++y) {
                const double v = leaf[(r * countries + k) * years + y];
                countryTotal[r * countries + k] += v;
                regionYear[r * years + y] += v;
                regionTotal[r] += v;
                yearTotal[y] += v;
                grand += v;
            }
    return grand;
}

double FloorCustomerYear(const TFloorColumns& c) {
    const std::size_t customers = c.customer->dictionarySize;
    const std::size_t years = static_cast<std::size_t>(c.years);
    // One record per cell, so that a row's three updates share a cache line.
    struct TCell {
        double amount = 0, quantity = 0;
        std::uint64_t count = 0;
    };
    // Cells are customer-major with the year offset inside, laid out as the leaf array of the
    // first task.
    std::vector<TCell> cells(customers * years);
    const std::uint32_t* customer = c.customer->codes.data();
    const std::int32_t* year = c.year->int32Values.data();
    const std::int32_t* quantity = c.quantity->int32Values.data();
    const double* amount = c.amount->doubleValues.data();
    const std::int32_t firstYear = c.firstYear;
    for (std::size_t i = 0; i < c.rows; ++i) {
        TCell& cell = cells[customer[i] * years + static_cast<std::size_t>(year[i] - firstYear)];
        cell.amount += amount[i];
        cell.quantity += quantity[i];
        ++cell.count;
    }

    std::vector<TCell> customerTotal(customers), yearTotal(years);
    double grand = 0;
    for (std::size_t k = 0; k < customers; ++k)
        for (std::size_t y = 0; y < years; ++y) {
            const TCell& cell = cells[k * years + y];
            // Each cell feeds both its customer total and its year total. Sum and count of
            // Quantity are kept so an average can be formed later; only Amount goes into grand.
            for (TCell* total : {&customerTotal[k], &yearTotal[y]}) {
                total->amount += cell.amount;
                total->quantity += cell.quantity;
                total->count += cell.count;
            }
            grand += cell.amount;
        }
    return grand;
}

double FloorRegionTopProducts(const TFloorColumns& c) {
    const std::size_t regions = c.region->dictionarySize, products = c.product->dictionarySize;
    std::vector<double> leaf(regions * products);
    const std::uint32_t* region = c.region->codes.data();
    const std::uint32_t* product = c.product->codes.data();
    const double* amount = c.amount->doubleValues.data();
    for (std::size_t i = 0; i < c.rows; ++i)
        leaf[region[i] * products + product[i]] += amount[i];

    double others = 0;
    std::vector<double> regionTotal(regions);
    std::vector<double> sums;
    for (std::size_t r = 0; r < regions; ++r) {
        // Each region's product row is copied into sums, so the sort below reorders the copy and
        // leaf stays as it is.
        sums.assign(leaf.begin() + static_cast<std::ptrdiff_t>(r * products),
                    leaf.begin() + static_cast<std::ptrdiff_t>((r + 1) * products));
        for (double v : sums)
            regionTotal[r] += v;
        // With 25 products, top is 10. The partial sort puts the ten largest sums first, in
        // descending order, and the other 15, in no set order, are added to others. With 10 or
        // fewer products, nothing reaches others.
        const std::size_t top = std::min<std::size_t>(10, sums.size());
        std::partial_sort(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(top), sums.end(),
                          std::greater<>());
        for (std::size_t k = top; k < sums.size(); ++k)
            others += sums[k];
    }
    return others;
}

} // namespace orv::bench

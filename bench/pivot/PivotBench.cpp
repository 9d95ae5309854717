// Full pivot recomputes on a generated sales cube, beside a plain loop over dictionary codes
// (the floor), and the cost of laying out again after a presentation change.
//
//   orv_pivot_bench [ROWS] [--csv FILE]
//
// --csv writes the generated rows for the DuckDB comparison (duckdb/compare.mjs).

#include "pivot/TPivotEngine.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace orv::pivot;

namespace {

struct TSalesCube {
    std::size_t rows = 0;
    std::vector<std::string> regions, countries, customers, products;
    std::vector<std::uint32_t> region, country, customer, product;
    std::vector<std::int32_t> year, quantity;
    std::vector<double> amount;
    std::vector<std::uint32_t> countryRegion;

    std::size_t Bytes() const { return rows * (4 * 4 + 4 + 4 + 8); }
};

TSalesCube Generate(std::size_t rows) {
    TSalesCube cube;
    cube.rows = rows;
    for (int r = 0; r < 5; ++r)
        cube.regions.push_back("Region " + std::to_string(r));
    for (int c = 0; c < 50; ++c) {
        cube.countries.push_back("Country " + std::to_string(c));
        cube.countryRegion.push_back(static_cast<std::uint32_t>(c % 5));
    }
    for (int c = 0; c < 200000; ++c)
        cube.customers.push_back("Customer " + std::to_string(c));
    for (int p = 0; p < 1000; ++p)
        cube.products.push_back("Product " + std::to_string(p));
    std::mt19937_64 rng(42);
    cube.region.resize(rows);
    cube.country.resize(rows);
    cube.customer.resize(rows);
    cube.product.resize(rows);
    cube.year.resize(rows);
    cube.quantity.resize(rows);
    cube.amount.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const auto country = static_cast<std::uint32_t>(rng() % 50);
        cube.country[i] = country;
        cube.region[i] = cube.countryRegion[country];
        cube.customer[i] = static_cast<std::uint32_t>(rng() % 200000);
        // Skewed products, so that top values mean something.
        const double u = static_cast<double>(rng() % 1000000) / 1e6;
        cube.product[i] = static_cast<std::uint32_t>(999.0 * u * u);
        cube.year[i] = 2015 + static_cast<std::int32_t>(rng() % 10);
        cube.quantity[i] = 1 + static_cast<std::int32_t>(rng() % 20);
        cube.amount[i] = static_cast<double>(rng() % 100000) / 100.0;
    }
    return cube;
}

TPivotSource SourceOf(const TSalesCube& cube) {
    TPivotSource source;
    source.rowCount = cube.rows;
    auto text = [&](const char* name, const std::vector<std::uint32_t>& codes,
                    const std::vector<std::string>& dictionary) {
        TPivotColumn column;
        column.name = name;
        column.codes = codes;
        column.dictionarySize = dictionary.size();
        const auto* d = &dictionary;
        column.dictionaryEntry = [d](std::uint32_t code) -> std::string_view { return (*d)[code]; };
        source.columns.push_back(std::move(column));
    };
    text("Region", cube.region, cube.regions);
    text("Country", cube.country, cube.countries);
    text("Customer", cube.customer, cube.customers);
    text("Product", cube.product, cube.products);
    TPivotColumn year;
    year.name = "Year";
    year.kind = TPivotValueKind::pvkInteger;
    year.storage = TPivotStorage::pstInt32;
    year.int32Values = cube.year;
    source.columns.push_back(year);
    TPivotColumn quantity = year;
    quantity.name = "Quantity";
    quantity.int32Values = cube.quantity;
    source.columns.push_back(quantity);
    TPivotColumn amount;
    amount.name = "Amount";
    amount.kind = TPivotValueKind::pvkFloat;
    amount.storage = TPivotStorage::pstDouble;
    amount.doubleValues = cube.amount;
    source.columns.push_back(amount);
    return source;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(const std::function<void()>& work, int runs = 7) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Milliseconds(work));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

volatile double sink;

// The floors: what one pass over the codes costs, totals derived from the leaf sums.
void FloorTask1(const TSalesCube& c) {
    std::vector<double> sums(50 * 10);
    for (std::size_t i = 0; i < c.rows; ++i)
        sums[c.country[i] * 10 + (c.year[i] - 2015)] += c.amount[i];
    std::vector<double> regionSums(5 * 10);
    for (int k = 0; k < 50; ++k)
        for (int y = 0; y < 10; ++y)
            regionSums[c.countryRegion[k] * 10 + y] += sums[k * 10 + y];
    sink = regionSums[0];
}

void FloorTask2(const TSalesCube& c) {
    std::vector<double> sums(200000 * 10), quantities(200000 * 10);
    std::vector<std::uint32_t> counts(200000 * 10);
    for (std::size_t i = 0; i < c.rows; ++i) {
        const std::size_t cell = c.customer[i] * 10 + (c.year[i] - 2015);
        sums[cell] += c.amount[i];
        quantities[cell] += c.quantity[i];
        ++counts[cell];
    }
    std::vector<double> totals(10), totalQuantities(200000);
    for (std::size_t k = 0; k < 200000; ++k)
        for (int y = 0; y < 10; ++y) {
            totals[y] += sums[k * 10 + y];
            totalQuantities[k] += quantities[k * 10 + y];
        }
    sink = totals[0] + totalQuantities[0];
}

void FloorTask3(const TSalesCube& c) {
    std::vector<double> sums(5 * 1000);
    for (std::size_t i = 0; i < c.rows; ++i)
        sums[c.region[i] * 1000 + c.product[i]] += c.amount[i];
    double others = 0;
    for (int r = 0; r < 5; ++r) {
        std::vector<double> row(sums.begin() + r * 1000, sums.begin() + (r + 1) * 1000);
        std::nth_element(row.begin(), row.begin() + 10, row.end(), std::greater<>());
        for (std::size_t k = 10; k < row.size(); ++k)
            others += row[k];
    }
    sink = others;
}

TPivotDefinition Task(const TPivotSource& source, int task) {
    TPivotDefinition d = TPivotDefinition::FromSource(source);
    switch (task) {
    case 1:
        d.MoveField("Region", TPivotArea::pvaRow, 0);
        d.MoveField("Country", TPivotArea::pvaRow, 1);
        d.MoveField("Year", TPivotArea::pvaColumn, 0);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
        break;
    case 2:
        d.MoveField("Customer", TPivotArea::pvaRow, 0);
        d.MoveField("Year", TPivotArea::pvaColumn, 0);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
        d.MoveField("Quantity", TPivotArea::pvaData, 1);
        d.FindField("Quantity")->summaryKind = TPivotSummaryKind::pskAverage;
        break;
    case 3: {
        d.MoveField("Region", TPivotArea::pvaRow, 0);
        d.MoveField("Product", TPivotArea::pvaRow, 1);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
        TPivotField& product = *d.FindField("Product");
        product.sortBySummaryField = "Amount";
        product.sortOrder = TPivotSortOrder::psoDescending;
        product.topValueCount = 10;
        product.showOthers = true;
        break;
    }
    }
    return d;
}

void WriteCsv(const TSalesCube& c, const std::string& path) {
    std::ofstream out(path);
    out << "Region,Country,Customer,Product,Year,Quantity,Amount\n";
    char line[256];
    for (std::size_t i = 0; i < c.rows; ++i) {
        std::snprintf(line, sizeof line, "%s,%s,%s,%s,%d,%d,%.2f\n", c.regions[c.region[i]].c_str(),
                      c.countries[c.country[i]].c_str(), c.customers[c.customer[i]].c_str(),
                      c.products[c.product[i]].c_str(), c.year[i], c.quantity[i], c.amount[i]);
        out << line;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::size_t rows = 10000000;
    std::string csvPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--csv" && i + 1 < argc)
            csvPath = argv[++i];
        else
            rows = std::strtoull(argv[i], nullptr, 10);
    }
    const TSalesCube cube = Generate(rows);
    if (!csvPath.empty()) {
        WriteCsv(cube, csvPath);
        return 0;
    }
    const TPivotSource source = SourceOf(cube);
    TPivotEngine engine(source, TPivotNumberSymbols{});
    std::printf("rows %zu, table %.1f MB\n", rows, static_cast<double>(cube.Bytes()) / 1e6);
    for (int task = 1; task <= 3; ++task) {
        const TPivotDefinition definition = Task(source, task);
        const double first = Milliseconds([&] { engine.Compute(definition); });
        const double full = Median([&] {
            engine.DropAggregation();
            engine.Compute(definition);
        });
        const double floor = Median([&] {
            if (task == 1)
                FloorTask1(cube);
            else if (task == 2)
                FloorTask2(cube);
            else
                FloorTask3(cube);
        });
        // Presentation changes: sort order, top count, collapse.
        TPivotDefinition changed = definition;
        int flip = 0;
        const double relayout = Median([&] {
            TPivotField& field = *changed.FindField(task == 1   ? "Country"
                                                    : task == 2 ? "Customer"
                                                                : "Product");
            field.sortOrder =
                flip++ % 2 ? TPivotSortOrder::psoAscending : TPivotSortOrder::psoDescending;
            field.topValueCount = task == 3 ? 10 + flip % 5 : 0;
            engine.Compute(changed);
        });
        engine.DropAggregation();
        const auto result = engine.Compute(definition);
        std::printf("task %d: full %.1f ms (first, with domains, %.1f ms), floor %.1f ms, "
                    "ratio %.2f, re-layout %.2f ms, state %.1f MB (%.1f%% of table), "
                    "%zu row items\n",
                    task, full, first, floor, full / floor, relayout,
                    static_cast<double>(engine.StateMemoryBytes()) / 1e6,
                    100.0 * static_cast<double>(engine.StateMemoryBytes()) /
                        static_cast<double>(cube.Bytes()),
                    result->Rows().ItemCount());
    }
    return 0;
}

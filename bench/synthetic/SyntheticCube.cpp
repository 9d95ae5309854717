/*
 * Builds a deterministic table of synthetic order lines for benchmarks. DefineSyntheticCube sets
 * the eleven columns, and their order fixes the field indexes and the append order that
 * TSyntheticRows relies on. TSyntheticRows holds the name lists, one seeded generator and
 * per-product prices, and writes rows through a bulk appender. FillSyntheticCube fills a table in
 * one call, while WriteSyntheticCube refills one table batch by batch for the CSV stream format to
 * save. The same random sequence drives both, so only the seed and row count decide the rows.
 */
#include "SyntheticCube.h"

#include "memtable/TmtbBulkAppend.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace orv::bench {

namespace {

using namespace orv::memtable;
using enum TmtbFieldType;

constexpr std::array<const char*, 8> kRegions = {"North",   "South",  "East",   "West",
                                                 "Central", "Nordic", "Alpine", "Overseas"};
constexpr std::array<const char*, 3> kDatabases = {"SALES_EU", "SALES_US", "SALES_ASIA"};
constexpr int kCountries = 60;
constexpr int kProducts = 2000;
constexpr int kCustomers = 200000;
constexpr int kFirstYear = 2004;
constexpr int kYears = 4;

// splitmix64: small, fast and the same everywhere.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Plain modulo; `n` must be positive, and the result lies in 0 to n - 1.
    int Below(int n) { return static_cast<int>(Next() % uint64_t(n)); }

private:
    uint64_t m_state;
};

// For example, prefix "Product", 4 digits and i = 7 give "Product 0007"; numbering starts at 1.
std::vector<std::string> Numbered(const char* prefix, int count, int digits) {
    std::vector<std::string> names;
    names.reserve(size_t(count));
    char buf[64];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(buf, sizeof buf, "%s %0*d", prefix, digits, i);
        names.emplace_back(buf);
    }
    return names;
}

} // namespace

void DefineSyntheticCube(TnbmtMemTable& table) {
    // Closes the table before clearing its field definitions, then adds the columns again so that
    // a second call does not duplicate them.
    table.Close();
    table.FieldDefs().clear();
    table.AddFieldDef("Region", ftString, 20);
    table.AddFieldDef("Country", ftString, 30);
    table.AddFieldDef("Product", ftString, 30);
    table.AddFieldDef("Customer", ftString, 30);
    table.AddFieldDef("OrderDate", ftDate);
    table.AddFieldDef("Year", ftSmallint);
    table.AddFieldDef("Month", ftSmallint);
    table.AddFieldDef("Quantity", ftInteger);
    table.AddFieldDef("Amount", ftFloat);
    table.AddFieldDef("DataBaseAlias", ftString, 25);
    table.AddFieldDef("QueryName", ftString, 50);
}

namespace {

// The synthetic rows in order, handed out in batches: the same seed gives the same rows
// however they are cut.
class TSyntheticRows {
public:
    // Draws the 2,000 prices before any row, so the prices take the first values of the seeded
    // sequence.
    explicit TSyntheticRows(uint64_t seed)
        : m_countries(Numbered("Country", kCountries, 2)),
          m_products(Numbered("Product", kProducts, 4)),
          m_customers(Numbered("Customer", kCustomers, 6)), m_random(seed), m_priceCents(kProducts),
          m_firstDay(valuetext::DaysFromCivil(kFirstYear, 1, 1)),
          m_dayCount(valuetext::DaysFromCivil(kFirstYear + kYears, 1, 1) - m_firstDay) {
        // Prices run from 100 to 50,000 cents.
        for (int& p : m_priceCents)
            p = 100 + m_random.Below(49901);
    }

    // Appends the next `rows` rows to the open table.
    void Append(TnbmtMemTable& table, size_t rows) {
        TmtbBulkAppend append(table);
        append.Reserve(rows);
        // Codes of the larger value lists up front, so that rows append codes only.
        const auto codesOf = [&](int field, const std::vector<std::string>& texts) {
            std::vector<uint32_t> codes;
            for (const auto& text : texts)
                codes.push_back(append.TextCode(field, text));
            return codes;
        };
        // Field indexes 1, 2 and 3 are Country, Product and Customer in DefineSyntheticCube's
        // order. The codes are looked up again on every Append call, including once per batch;
        // this draws no random numbers.
        const auto countryCodes = codesOf(1, m_countries);
        const auto productCodes = codesOf(2, m_products);
        const auto customerCodes = codesOf(3, m_customers);
        // Each row draws country, product, day and quantity, then customer and database in that
        // order. Reordering the draws changes every later row.
        for (size_t r = 0; r < rows; ++r) {
            const int country = m_random.Below(kCountries);
            const int product = m_random.Below(kProducts);
            const int32_t day = m_firstDay + m_random.Below(m_dayCount);
            const int quantity = 1 + m_random.Below(100);
            int year, month, dayOfMonth;
            valuetext::CivilFromDays(day, year, month, dayOfMonth);
            // The region is the country index modulo 8, so every country always falls in the same
            // region.
            append.Text(kRegions[size_t(country) % kRegions.size()]);
            append.Code(countryCodes[size_t(country)]);
            append.Code(productCodes[size_t(product)]);
            append.Code(customerCodes[size_t(m_random.Below(kCustomers))]);
            append.Int(day);
            append.Int(year);
            append.Int(month);
            append.Int(quantity);
            // For example, quantity 3 at 1,250 cents gives 3,750 / 100 = 37.5.
            append.Double(double(int64_t(quantity) * m_priceCents[size_t(product)]) / 100.0);
            append.Text(kDatabases[size_t(m_random.Below(int(kDatabases.size())))]);
            append.Text("Sales by order line");
            append.EndRecord();
        }
        append.Finish();
    }

private:
    std::vector<std::string> m_countries, m_products, m_customers;
    TRandom m_random;
    std::vector<int> m_priceCents;
    int32_t m_firstDay;
    int32_t m_dayCount;
};

} // namespace

void FillSyntheticCube(TnbmtMemTable& table, size_t rows, uint64_t seed) {
    DefineSyntheticCube(table);
    table.Open();
    TSyntheticRows(seed).Append(table, rows);
}

void WriteSyntheticCube(const std::string& fileName, size_t rows, uint64_t seed,
                        size_t rowsPerBatch) {
    TnbmtMemTable table("mtbMemTableMain");
    DefineSyntheticCube(table);
    table.Open();
    TSyntheticRows source(seed);
    size_t left = rows;
    // Returns false once no rows are left. Otherwise it replaces the table's rows with the next
    // batch, so only one batch is held in memory. A rowsPerBatch of 0 counts as 1. For example, 10
    // rows at 4 per batch give batches of 4, 4 and 2, then false.
    const auto nextBatch = [&] {
        if (left == 0)
            return false;
        const size_t batch = std::min(left, std::max<size_t>(rowsPerBatch, 1));
        table.RemoveAllRecords();
        source.Append(table, batch);
        left -= batch;
        return true;
    };
    // Loads the first batch before saving starts; with 0 rows the table stays empty.
    nextBatch();
    TnbmtMemTableCSVStreamFormat format;
    format.SaveInBatches(table, fileName, nextBatch);
}

size_t RawColumnBytes(size_t rows) {
    size_t textBytes = 0;
    for (const char* r : kRegions)
        textBytes += std::char_traits<char>::length(r);
    for (const char* d : kDatabases)
        textBytes += std::char_traits<char>::length(d);
    // Name lengths: "Country 01" is 10 characters, "Product 0001" 12, "Customer 000001" 15 and
    // "Sales by order line" 19.
    textBytes += size_t(kCountries) * 10 + size_t(kProducts) * 12 + size_t(kCustomers) * 15 + 19;
    // 44 bytes per row, so 1,000,000 rows give 44,000,000 bytes plus about 3.02 million bytes of
    // distinct texts.
    const size_t perRow = 6 * 4 /* text codes */ + 4 /* date */ + 2 * 2 /* small ints */ +
                          4 /* quantity */ + 8 /* amount */;
    return rows * perRow + textBytes;
}

} // namespace orv::bench

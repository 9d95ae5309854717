#include "SyntheticCube.h"

#include "memtable/TmtbBulkAppend.h"
#include "memtable/TmtbValueText.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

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
    int Below(int n) { return static_cast<int>(Next() % uint64_t(n)); }

private:
    uint64_t m_state;
};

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

void FillSyntheticCube(TnbmtMemTable& table, size_t rows, uint64_t seed) {
    DefineSyntheticCube(table);
    table.Open();
    const auto countries = Numbered("Country", kCountries, 2);
    const auto products = Numbered("Product", kProducts, 4);
    const auto customers = Numbered("Customer", kCustomers, 6);
    TRandom random(seed);
    std::vector<int> priceCents(kProducts);
    for (int& p : priceCents)
        p = 100 + random.Below(49901);
    const int32_t firstDay = valuetext::DaysFromCivil(kFirstYear, 1, 1);
    const int32_t dayCount = valuetext::DaysFromCivil(kFirstYear + kYears, 1, 1) - firstDay;

    TmtbBulkAppend append(table);
    append.Reserve(rows);
    // Codes of the larger value lists up front, so that rows append codes only.
    const auto codesOf = [&](int field, const std::vector<std::string>& texts) {
        std::vector<uint32_t> codes;
        for (const auto& text : texts)
            codes.push_back(append.TextCode(field, text));
        return codes;
    };
    const auto countryCodes = codesOf(1, countries);
    const auto productCodes = codesOf(2, products);
    const auto customerCodes = codesOf(3, customers);
    for (size_t r = 0; r < rows; ++r) {
        const int country = random.Below(kCountries);
        const int product = random.Below(kProducts);
        const int32_t day = firstDay + random.Below(dayCount);
        const int quantity = 1 + random.Below(100);
        int year, month, dayOfMonth;
        valuetext::CivilFromDays(day, year, month, dayOfMonth);
        append.Text(kRegions[size_t(country) % kRegions.size()]);
        append.Code(countryCodes[size_t(country)]);
        append.Code(productCodes[size_t(product)]);
        append.Code(customerCodes[size_t(random.Below(kCustomers))]);
        append.Int(day);
        append.Int(year);
        append.Int(month);
        append.Int(quantity);
        append.Double(double(int64_t(quantity) * priceCents[size_t(product)]) / 100.0);
        append.Text(kDatabases[size_t(random.Below(int(kDatabases.size())))]);
        append.Text("Sales by order line");
        append.EndRecord();
    }
    append.Finish();
}

void WriteSyntheticCube(const std::string& fileName, size_t rows, uint64_t seed) {
    TnbmtMemTable table("mtbMemTableMain");
    FillSyntheticCube(table, rows, seed);
    TnbmtMemTableCSVStreamFormat format;
    table.SaveThroughFormat(fileName, &format);
}

size_t RawColumnBytes(size_t rows) {
    size_t textBytes = 0;
    for (const char* r : kRegions)
        textBytes += std::char_traits<char>::length(r);
    for (const char* d : kDatabases)
        textBytes += std::char_traits<char>::length(d);
    textBytes += size_t(kCountries) * 10 + size_t(kProducts) * 12 + size_t(kCustomers) * 15 + 19;
    const size_t perRow = 6 * 4 /* text codes */ + 4 /* date */ + 2 * 2 /* small ints */ +
                          4 /* quantity */ + 8 /* amount */;
    return rows * perRow + textBytes;
}

} // namespace orv::bench

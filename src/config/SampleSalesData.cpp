/*
 * Generates one sample branch database. It creates the file, runs the schema script, then fills
 * customers, products, orders and order lines from a TDraw seeded with the branch's seed.
 * Customers and products go in first; their segments and prices are kept in memory for the
 * order-line loop. All order dates are drawn and sorted before any order is written. Every row
 * shares one transaction and one sequence of draws, so moving, adding or removing a draw call
 * changes every later row of that branch. The file also defines the three branches and the saved
 * query that reads them.
 */
#include "config/SampleSalesData.h"

#include "firebird/TFbAttachment.h"
#include "firebird/TFbScript.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

namespace orv::config::samples {

namespace {

// Run as one script in its own transaction. ORDERS references CUSTOMERS, and ORDER_LINES
// references ORDERS and PRODUCTS, which is why the inserts go in that order.
constexpr const char* kSchema = R"(
CREATE TABLE CUSTOMERS (
  CUSTOMER_ID INTEGER NOT NULL PRIMARY KEY,
  CUSTOMER_NAME VARCHAR(60) NOT NULL,
  SEGMENT VARCHAR(20) NOT NULL,
  CITY VARCHAR(40) NOT NULL,
  COUNTRY VARCHAR(40) NOT NULL);
CREATE TABLE PRODUCTS (
  PRODUCT_ID INTEGER NOT NULL PRIMARY KEY,
  PRODUCT_NAME VARCHAR(60) NOT NULL,
  CATEGORY VARCHAR(30) NOT NULL,
  UNIT_PRICE NUMERIC(15,2) NOT NULL);
CREATE TABLE ORDERS (
  ORDER_ID INTEGER NOT NULL PRIMARY KEY,
  CUSTOMER_ID INTEGER NOT NULL REFERENCES CUSTOMERS,
  ORDER_DATE DATE NOT NULL,
  SALES_REP VARCHAR(40) NOT NULL);
CREATE TABLE ORDER_LINES (
  ORDER_ID INTEGER NOT NULL REFERENCES ORDERS,
  LINE_NO SMALLINT NOT NULL,
  PRODUCT_ID INTEGER NOT NULL REFERENCES PRODUCTS,
  QUANTITY INTEGER NOT NULL,
  UNIT_PRICE NUMERIC(15,2) NOT NULL,
  DISCOUNT NUMERIC(5,2) DEFAULT 0 NOT NULL,
  PRIMARY KEY (ORDER_ID, LINE_NO));
CREATE INDEX IX_ORDERS_DATE ON ORDERS (ORDER_DATE);
)";

// PRODUCT_ID is the array index plus one. Skewed draws favour small indexes, so products near the
// top of the catalogue sell most. A branch price is priceCents times priceFactor, rounded: 1890 ×
// 1.12 = 2116.8 gives 2117 cents.
struct TProduct {
    const char* name;
    const char* category;
    int priceCents; // catalogue price
};

// One catalogue for every branch; each branch sells at its own price level.
const std::array<TProduct, 36> kProducts = {{
    {"Arabica Beans 1 kg", "Coffee & Tea", 1890},
    {"Espresso Roast 500 g", "Coffee & Tea", 1150},
    {"Decaf Ground Coffee 250 g", "Coffee & Tea", 690},
    {"Earl Grey Tea 100 bags", "Coffee & Tea", 749},
    {"Green Tea 50 bags", "Coffee & Tea", 459},
    {"Rooibos Tea 40 bags", "Coffee & Tea", 395},
    {"Sparkling Water 6 x 1.5 l", "Beverages", 420},
    {"Orange Juice 1 l", "Beverages", 289},
    {"Apple Cider 75 cl", "Beverages", 549},
    {"Ginger Ale 24 cans", "Beverages", 1599},
    {"Cola 24 cans", "Beverages", 1449},
    {"Mineral Water 12 x 0.5 l", "Beverages", 560},
    {"Sourdough Loaf", "Bakery", 425},
    {"Croissants 6-pack", "Bakery", 599},
    {"Rye Crispbread 250 g", "Bakery", 235},
    {"Cinnamon Rolls 4-pack", "Bakery", 519},
    {"Baguette", "Bakery", 189},
    {"Butter 250 g", "Dairy", 279},
    {"Gouda Cheese 1 kg", "Dairy", 1395},
    {"Greek Yoghurt 500 g", "Dairy", 329},
    {"Whole Milk 1 l", "Dairy", 135},
    {"Crème Fraîche 200 ml", "Dairy", 215},
    {"Manchego Cheese 400 g", "Dairy", 989},
    {"Dark Chocolate 100 g", "Snacks", 249},
    {"Salted Almonds 200 g", "Snacks", 429},
    {"Crème Brûlée Biscuits", "Snacks", 365},
    {"Potato Crisps 150 g", "Snacks", 219},
    {"Oat Bars 6-pack", "Snacks", 389},
    {"Liquorice Mix 300 g", "Snacks", 345},
    {"Dishwasher Tabs 40", "Household", 1099},
    {"Paper Towels 8 rolls", "Household", 849},
    {"Washing-up Liquid 1 l", "Household", 319},
    {"Bin Bags 50 pieces", "Household", 475},
    {"Glass Cleaner 750 ml", "Household", 389},
    {"Coffee Filters 100", "Household", 259},
    {"Paper Cups 100", "Household", 699},
}};

// The count 9 must match the literal passed to Below(9) in InsertCustomers.
constexpr std::array<const char*, 9> kNameSuffixes = {
    "Trading", "Market", "Deli", "Café", "Stores", "Wholesale", "& Co", "Foods", "Kitchen"};

// minQuantity and maxQuantity are an inclusive range given to Between, and discountPercent is
// written to DISCOUNT.
struct TSegment {
    const char* name;
    int minQuantity, maxQuantity;
    int discountPercent; // offered on half of its lines
};
// The index order must match the weights {5, 2, 3} in InsertCustomers: Retail 50 %, Wholesale 20
// %, Online 30 %.
constexpr std::array<TSegment, 3> kSegments = {{
    {"Retail", 1, 8, 0},
    {"Wholesale", 6, 48, 8},
    {"Online", 1, 4, 0},
}};

// Orders per month, relative: quiet summers, a busy end of the year.
constexpr std::array<int, 12> kMonthWeights = {6, 6, 8, 8, 9, 8, 6, 6, 9, 10, 11, 13};

// Draws are defined on the generator's raw output, so a seed gives the same rows with every
// standard library.
class TDraw {
public:
    // The 32-bit seed fully fixes the sequence of raw outputs.
    explicit TDraw(std::uint32_t seed) : engine_(seed) {}
    // 0 <= result < n
    int Below(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }
    // Inclusive at both ends: Between(6, 48) is 6 + Below(43), so it ranges from 6 to 48.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Divides a 32-bit output by 2^32, so the result is at least 0 and always below 1.
    double Unit() { return static_cast<double>(engine_()) / 4294967296.0; }
    // True with probability p; Chance(0.5) is true half the time.
    bool Chance(double p) { return Unit() < p; }
    // Small indexes are drawn more often, as a few customers and products sell most.
    int Skewed(int n) { return std::min(n - 1, static_cast<int>(n * Unit() * Unit())); }
    // Subtracts the weights in turn from a point drawn over their sum. With {5, 2, 3} and Unit
    // 0.65, pick is 6.5, then 1.5 after the first weight, then −0.5, so index 1 is returned. The
    // last index catches a pick that rounding keeps from going negative.
    template <class Weights> int Weighted(const Weights& weights) {
        double total = 0;
        for (const auto w : weights)
            total += w;
        double pick = Unit() * total;
        for (std::size_t i = 0; i < std::size(weights); ++i) {
            pick -= weights[i];
            if (pick < 0)
                return static_cast<int>(i);
        }
        return static_cast<int>(std::size(weights)) - 1;
    }

private:
    // Each Below, Unit, Chance or Weighted call takes one output, and Skewed takes two.
    std::mt19937 engine_;
};

// Gregorian leap rule, with month from 1 to 12: February has 29 days in 2024 and 28 in 2100.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Cents with scale −2, matching the two decimals of the NUMERIC(15,2) and NUMERIC(5,2) columns:
// 2117 stands for 21.17.
fb::TFbScaled Cents(std::int64_t cents) {
    return fb::TFbScaled{cents, -2};
}

// Only the segment index is kept. The vector index is CUSTOMER_ID minus one.
struct TCustomer {
    int segment;
};

// Writes ids 1 to branch.customers. Each customer takes four draws in this order: city (skewed, so
// the first cities hold most customers), name prefix, name suffix, segment.
std::vector<TCustomer> InsertCustomers(fb::TFbTransaction& tr, const TSampleBranch& branch,
                                       TDraw& draw) {
    fb::TFbStatement insert(tr, "INSERT INTO CUSTOMERS (CUSTOMER_ID, CUSTOMER_NAME, SEGMENT, "
                                "CITY, COUNTRY) VALUES (:ID, :NAME, :SEGMENT, :CITY, :COUNTRY)");
    std::vector<TCustomer> customers;
    std::set<std::string> names;
    for (int id = 1; id <= branch.customers; ++id) {
        const TSampleCity& city = branch.cities[static_cast<std::size_t>(
            draw.Skewed(static_cast<int>(branch.cities.size())))];
        std::string name = std::string(branch.namePrefixes[static_cast<std::size_t>(
                               draw.Below(static_cast<int>(branch.namePrefixes.size())))]) +
                           " " + kNameSuffixes[static_cast<std::size_t>(draw.Below(9))];
        // When a name is already used, the city is appended. If that is taken too, the last word
        // is replaced by 2, 3 and so on: "Nordic Deli Oslo" becomes "Nordic Deli 2", then "Nordic
        // Deli 3".
        if (!names.insert(name).second) {
            name += std::string(" ") + city.city;
            for (int n = 2; !names.insert(name).second; ++n)
                name = name.substr(0, name.rfind(' ')) + " " + std::to_string(n);
        }
        const int segment = draw.Weighted(std::array<int, 3>{5, 2, 3});
        insert.SetValue(0, std::int64_t{id});
        insert.SetText(1, name);
        insert.SetText(2, kSegments[static_cast<std::size_t>(segment)].name);
        insert.SetText(3, city.city);
        insert.SetText(4, city.country);
        insert.Execute();
        customers.push_back({segment});
    }
    return customers;
}

// Takes no draws, so it leaves the generator where customers left it. The branch prices are
// returned in cents, indexed like kProducts.
std::vector<std::int64_t> InsertProducts(fb::TFbTransaction& tr, const TSampleBranch& branch) {
    fb::TFbStatement insert(tr, "INSERT INTO PRODUCTS (PRODUCT_ID, PRODUCT_NAME, CATEGORY, "
                                "UNIT_PRICE) VALUES (:ID, :NAME, :CATEGORY, :PRICE)");
    std::vector<std::int64_t> prices;
    for (std::size_t i = 0; i < kProducts.size(); ++i) {
        const std::int64_t price = std::llround(kProducts[i].priceCents * branch.priceFactor);
        insert.SetValue(0, static_cast<std::int64_t>(i + 1));
        insert.SetText(1, kProducts[i].name);
        insert.SetText(2, kProducts[i].category);
        insert.SetValue(3, Cents(price));
        insert.Execute();
        prices.push_back(price);
    }
    return prices;
}

// The year is kSampleFirstYear plus a weighted index into yearWeights. The month weights sum to
// 100, so December is picked 13 times in 100. The day is uniform within the month.
fb::TFbTimestamp DrawOrderDate(const TSampleBranch& branch, TDraw& draw) {
    fb::TFbTimestamp date;
    date.year = kSampleFirstYear + draw.Weighted(branch.yearWeights);
    date.month = 1 + draw.Weighted(kMonthWeights);
    date.day = 1 + draw.Below(DaysInMonth(date.year, date.month));
    return date;
}

} // namespace

const char* const kSampleQueryName = "Sample Sales";
const char* const kSampleParamName = "DATE_FROM";
// Gives one row per order line. AMOUNT is quantity × unit price × (100 − discount) / 100, cast
// back to two decimals: 10 × 21.17 × 92 / 100 ≈ 194.76.
const char* const kSampleQuerySql =
    "SELECT\n"
    "  EXTRACT(YEAR FROM O.ORDER_DATE) AS ORDER_YEAR,\n"
    "  EXTRACT(MONTH FROM O.ORDER_DATE) AS ORDER_MONTH,\n"
    "  O.ORDER_DATE,\n"
    "  C.COUNTRY,\n"
    "  C.CITY,\n"
    "  C.CUSTOMER_NAME,\n"
    "  C.SEGMENT,\n"
    "  P.CATEGORY,\n"
    "  P.PRODUCT_NAME,\n"
    "  O.SALES_REP,\n"
    "  L.QUANTITY,\n"
    "  CAST(L.QUANTITY * L.UNIT_PRICE * (100 - L.DISCOUNT) / 100 AS NUMERIC(15,2)) AS AMOUNT\n"
    "FROM ORDERS O\n"
    "  JOIN CUSTOMERS C ON C.CUSTOMER_ID = O.CUSTOMER_ID\n"
    "  JOIN ORDER_LINES L ON L.ORDER_ID = O.ORDER_ID\n"
    "  JOIN PRODUCTS P ON P.PRODUCT_ID = L.PRODUCT_ID\n"
    "WHERE O.ORDER_DATE >= :DATE_FROM";

// January 1 of kSampleFirstYear, written as YYYY-MM-DD. No drawn date is earlier, so with this
// value the query keeps every order.
std::string SampleParamValue() {
    return std::to_string(kSampleFirstYear) + "-01-01";
}

// Each seed fixes its branch's rows. customers sets both the CUSTOMERS count and the range of
// Skewed when customers are picked for orders. priceFactor scales the catalogue. yearWeights sets
// how many years are drawn and how often each occurs.
const std::vector<TSampleBranch>& SampleBranches() {
    static const std::vector<TSampleBranch> branches = {
        {.alias = "Sample North",
         .fileName = "SampleNorth.fdb",
         .seed = 20231,
         .customers = 180,
         .orders = 2600,
         .priceFactor = 1.12,
         .yearWeights = {1.0, 1.1, 1.25},
         .cities = {{"Oslo", "Norway"},
                    {"Stockholm", "Sweden"},
                    {"Göteborg", "Sweden"},
                    {"København", "Denmark"},
                    {"Bergen", "Norway"},
                    {"Helsinki", "Finland"},
                    {"Malmö", "Sweden"},
                    {"Århus", "Denmark"},
                    {"Tampere", "Finland"}},
         .namePrefixes = {"Nordic", "Fjord", "Aurora", "Birch", "Polar", "Lindqvist", "Skog",
                          "Havn", "Solberg", "Viking", "Tundra", "Norrland"},
         .salesReps = {"Ingrid Halvorsen", "Mikael Lund", "Sanna Virtanen", "Jonas Berg",
                       "Freja Nielsen"}},
        {.alias = "Sample South",
         .fileName = "SampleSouth.fdb",
         .seed = 20232,
         .customers = 240,
         .orders = 3300,
         .priceFactor = 0.94,
         .yearWeights = {1.0, 1.22, 1.12},
         .cities = {{"Madrid", "Spain"},
                    {"Lisboa", "Portugal"},
                    {"Roma", "Italy"},
                    {"Sevilla", "Spain"},
                    {"Milano", "Italy"},
                    {"Porto", "Portugal"},
                    {"Málaga", "Spain"},
                    {"Napoli", "Italy"},
                    {"Marseille", "France"}},
         .namePrefixes = {"Sol", "Olivo", "Mare", "Costa", "Terra", "Luna", "Aurelia", "Brisa",
                          "Vértice", "Azul", "Palma", "Sierra"},
         .salesReps = {"Lucía Ortega", "Marco Bellini", "Inês Carvalho", "Javier Romero",
                       "Chiara Fontana", "Pablo Núñez"}},
        {.alias = "Sample West",
         .fileName = "SampleWest.fdb",
         .seed = 20233,
         .customers = 150,
         .orders = 2100,
         .priceFactor = 1.0,
         .yearWeights = {0.8, 1.0, 1.35},
         .cities = {{"Dublin", "Ireland"},
                    {"London", "United Kingdom"},
                    {"Rotterdam", "Netherlands"},
                    {"Bristol", "United Kingdom"},
                    {"Cork", "Ireland"},
                    {"Nantes", "France"},
                    {"Antwerpen", "Belgium"},
                    {"Cardiff", "United Kingdom"},
                    {"Brest", "France"}},
         .namePrefixes = {"Harbour", "Atlantic", "Clover", "Westgate", "Tidal", "Oakhill",
                          "Shannon", "Bridge", "Copper", "Meadow", "Lighthouse"},
         .salesReps = {"Siobhan Walsh", "Tom Hughes", "Claire Dubois", "Pieter de Vries"}},
    };
    return branches;
}

TSampleCounts CreateSampleDatabase(const TSampleBranch& branch, const std::string& path,
                                   const std::string& password) {
    fb::TFbConnectParams params;
    params.database = path;
    params.password = password;
    // The file is created from the parameters and detached at once. Filling happens on a second
    // attachment opened with forcedWrites cleared.
    fb::TFbAttachment::Create(params, 8192, "ISO8859_1").Detach();
    // Synchronous page writes would make filling a matter of the disk's flush rate; the
    // file is not in use before it is complete, and gets them back at the end.
    params.forcedWrites = false;
    fb::TFbAttachment attachment = fb::TFbAttachment::Attach(params);
    {
        // The schema is committed before the insert statements are prepared against its tables.
        fb::TFbTransaction ddl(attachment);
        fb::ExecuteScript(ddl, kSchema);
        ddl.Commit();
    }

    TSampleCounts counts;
    TDraw draw(branch.seed);
    fb::TFbTransaction tr(attachment);
    const std::vector<TCustomer> customers = InsertCustomers(tr, branch, draw);
    const std::vector<std::int64_t> prices = InsertProducts(tr, branch);
    counts.customers = static_cast<int>(customers.size());
    counts.products = static_cast<int>(prices.size());

    // Order numbers follow the dates, as a real order book's do.
    std::vector<fb::TFbTimestamp> dates;
    // All dates are drawn before any customer is picked for an order, so the sort can hand out
    // ORDER_ID in date order.
    for (int i = 0; i < branch.orders; ++i)
        dates.push_back(DrawOrderDate(branch, draw));
    // Compares year, month and day only, oldest first.
    std::sort(dates.begin(), dates.end(), [](const auto& a, const auto& b) {
        return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
    });

    fb::TFbStatement order(tr, "INSERT INTO ORDERS (ORDER_ID, CUSTOMER_ID, ORDER_DATE, "
                               "SALES_REP) VALUES (:ID, :CUSTOMER, :ORDER_DATE, :REP)");
    fb::TFbStatement line(tr, "INSERT INTO ORDER_LINES (ORDER_ID, LINE_NO, PRODUCT_ID, "
                              "QUANTITY, UNIT_PRICE, DISCOUNT) VALUES (:ORDER_ID, :LINE_NO, "
                              ":PRODUCT, :QUANTITY, :PRICE, :DISCOUNT)");
    const int reps = static_cast<int>(branch.salesReps.size());
    for (int id = 1; id <= branch.orders; ++id) {
        const fb::TFbTimestamp& date = dates[static_cast<std::size_t>(id - 1)];
        // Customer index from 0; it is stored plus one. The skew makes low-numbered customers
        // place most of the orders.
        const int customer = draw.Skewed(branch.customers);
        const TSegment& segment = kSegments[static_cast<std::size_t>(
            customers[static_cast<std::size_t>(customer)].segment)];
        order.SetValue(0, std::int64_t{id});
        order.SetValue(1, std::int64_t{customer + 1});
        order.SetValue(2, date);
        // The rep is chosen from the customer index, not drawn. With 5 reps, customer index 7
        // always gets rep index 2.
        order.SetText(3, branch.salesReps[static_cast<std::size_t>(customer % reps)]);
        order.Execute();
        ++counts.orders;

        // Prices rise by 3 % a year.
        const double yearFactor = 1 + 0.03 * (date.year - kSampleFirstYear);
        std::set<int> products;
        const int lines = 1 + draw.Weighted(std::array<int, 6>{30, 28, 20, 12, 6, 4});
        for (int lineNo = 1; lineNo <= lines; ++lineNo) {
            // A repeated product is redrawn uniformly until it is unused, so no product appears
            // twice in an order. Six lines out of 36 products always leave a free one.
            int product = draw.Skewed(static_cast<int>(kProducts.size()));
            while (!products.insert(product).second)
                product = draw.Below(static_cast<int>(kProducts.size()));
            // Only segments with a discount draw Chance, because of the short-circuit. Retail and
            // Online lines take no draw here.
            const bool discounted = segment.discountPercent > 0 && draw.Chance(0.5);
            line.SetValue(0, std::int64_t{id});
            line.SetValue(1, std::int64_t{lineNo});
            line.SetValue(2, std::int64_t{product + 1});
            line.SetValue(3, std::int64_t{draw.Between(segment.minQuantity, segment.maxQuantity)});
            line.SetValue(4, Cents(std::llround(
                                 static_cast<double>(prices[static_cast<std::size_t>(product)]) *
                                 yearFactor)));
            // The percent is passed as cents: 8 becomes 800 at scale −2, which is 8.00 in
            // DISCOUNT.
            line.SetValue(5, Cents(discounted ? segment.discountPercent * 100 : 0));
            line.Execute();
            ++counts.orderLines;
        }
    }
    // All rows are committed at once. An exception before this point propagates, and
    // BuildDatabaseFile removes the temporary file.
    tr.Commit();
    attachment.Detach();
    params.forcedWrites = true;
    // This attach exists only to store forcedWrites as on; nothing is read or written.
    fb::TFbAttachment::Attach(params).Detach();
    return counts;
}

} // namespace orv::config::samples

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sales databases a newcomer starts with: one branch of a wholesale business per file,
// with customers, products, orders and order lines over three years. Every branch draws its
// rows from a seed of its own, so a branch is the same on every machine and every run, and
// the branches differ in size, customers, prices and growth.
namespace orv::config::samples {

struct TSampleCity {
    const char* city;
    const char* country;
};

struct TSampleBranch {
    std::string alias;    // the registration's ALIAS_NAME
    std::string fileName; // the database file in the sample folder
    std::uint32_t seed = 0;
    int customers = 0;
    int orders = 0;
    double priceFactor = 1;     // the branch's prices against the catalogue's
    double yearWeights[3] = {}; // orders per year, relative
    std::vector<TSampleCity> cities;
    std::vector<const char*> namePrefixes; // customers' names are a prefix and a suffix
    std::vector<const char*> salesReps;
};

const std::vector<TSampleBranch>& SampleBranches();

// The three years the orders fall in.
constexpr int kSampleFirstYear = 2023;
constexpr int kSampleYears = 3;

// What one database got.
struct TSampleCounts {
    int customers = 0;
    int products = 0;
    int orders = 0;
    int orderLines = 0;
};

// Creates the database file at `path` (which must not exist yet) as an embedded database with
// the SYSDBA login and `password`, makes the tables and fills them in one transaction.
TSampleCounts CreateSampleDatabase(const TSampleBranch& branch, const std::string& path,
                                   const std::string& password);

// The saved query that gathers the order lines of a branch, one row per line, from the date
// given by its one parameter on.
extern const char* const kSampleQueryName;
extern const char* const kSampleQuerySql;
extern const char* const kSampleParamName;
// The parameter's saved value: the first day of the first year, so that a Connect loads all.
std::string SampleParamValue();

} // namespace orv::config::samples

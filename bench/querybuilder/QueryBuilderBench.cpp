// Parse + regenerate of a 200-line SELECT with 20 joined tables and 100 conditions: the
// builder regenerates its SQL on every click, so this must stay well under a millisecond.
#include "LargeSelect.h"
#include "querybuilder/TQBIBSelectParser.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using orv::qb::TQBIBSelectParser;
using orv::qb::bench::LargeSelect;

void BM_ParseAndRegenerate(benchmark::State& state) {
    const std::string sql = LargeSelect();
    TQBIBSelectParser parser;
    for (auto _ : state) {
        parser.ParseSQL(sql);
        std::string text = parser.GetSQL();
        benchmark::DoNotOptimize(text);
    }
    state.counters["lines"] = static_cast<double>(std::count(sql.begin(), sql.end(), '\n'));
    state.counters["tables"] = parser.Tables().Count();
    state.counters["joins"] = parser.Joins().Count();
}
BENCHMARK(BM_ParseAndRegenerate)->Unit(benchmark::kMicrosecond);

void BM_RegenerateOnly(benchmark::State& state) {
    TQBIBSelectParser parser;
    parser.ParseSQL(LargeSelect());
    for (auto _ : state) {
        std::string text = parser.GetSQL();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_RegenerateOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

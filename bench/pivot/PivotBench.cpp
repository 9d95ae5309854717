// Full pivot recomputes on the synthetic cube, beside plain loops over dictionary codes (the
// floors) timed in the same run, the cost of laying out again after a presentation change,
// and the memory the engine keeps against the table's own.
//
//   orv_pivot_bench [--rows N,N...] [--runs R] [--task T] [--csv DIR]
//
// Defaults: 1,000,000 and 10,000,000 rows, 7 runs, every task (--task picks one, for profiling).
// --csv DIR also writes each cube's rows to DIR/cube-N.csv for duckdb/compare.mjs (run_bench.sh
// runs both). Lines starting "check" carry numbers both sides compute, so that the driver can see
// they agree.

#include "PivotFloors.h"
#include "PivotTasks.h"
#include "SyntheticCube.h"
#include "memtable/TnbmtMemTable.h"
#include "pivot/MemTablePivotSource.h"
#include "pivot/TPivotEngine.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <time.h>
#include <vector>

using namespace orv::pivot;

namespace {

// Median, fastest and slowest of a set of timed runs, in milliseconds.
struct TTimes {
    double median = 0, min = 0, max = 0;
};

// Sorts its own copy and takes the element at index size/2 as the median, so 7 runs give index 3,
// and 4 runs give index 2, the upper of the two middle values. It needs at least one sample; main
// keeps runs at 1 or more, so each vector passed in holds one sample per run.
TTimes Summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples.front(), samples.back()};
}

// Elapsed wall time of one call, read on the steady clock so that clock adjustments cannot move
// it.
double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Processor time of the calling thread: what a layout costs without the waits for a core
// that a busy machine adds to the elapsed time (layouts run on one thread).
double ThreadMilliseconds(const std::function<void()>& work) {
    // Processor time this thread has used so far, in milliseconds. Time spent on other threads is
    // not counted.
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double start = now();
    work();
    return now() - start;
}

// First field of /proc/loadavg, the one-minute load average. Stays 0 if the file cannot be read.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// The floor loops store their result here. Because the variable is volatile, the compiler cannot
// drop a loop whose result is otherwise unused.
volatile double sink;

// Bytes held by every column's value, code and null arrays plus its dictionary. This is the "%
// table" denominator that the engine's state memory is set against.
std::size_t TableBytes(orv::memtable::TnbmtMemTable& table) {
    std::size_t bytes = 0;
    for (int i = 0; i < table.FieldCount(); ++i) {
        const auto view = table.Column(i);
        bytes += view.codes.size_bytes() + view.int32s.size_bytes() + view.int64s.size_bytes() +
                 view.doubles.size_bytes() + view.bools.size_bytes() + view.nullWords.size_bytes();
        if (view.dictionary)
            bytes += view.dictionary->MemoryBytes();
    }
    return bytes;
}

// One benchmark pivot: the printed name, the definition the engine computes, and a plain loop over
// the same columns timed as its floor.
struct TTask {
    const char* name;
    TPivotDefinition definition;
    std::function<double(const orv::bench::TFloorColumns&)> floor;
    const char* field; // the row field whose presentation the re-layouts change
};

// The order here fixes the task numbers 1 to 3. RunCube counts tasks as it walks this vector, both
// to match --task and to choose which check line PrintChecks prints.
std::vector<TTask> Tasks(const TPivotSource& source) {
    using orv::bench::SyntheticPivotTask;
    std::vector<TTask> tasks;
    tasks.push_back({"1 Region>Country x Year, sum", SyntheticPivotTask(source, 1),
                     orv::bench::FloorRegionCountryYear, "Country"});
    tasks.push_back({"2 Customer x Year, sum+avg", SyntheticPivotTask(source, 2),
                     orv::bench::FloorCustomerYear, "Customer"});
    tasks.push_back({"3 Region>Product top 10+Others", SyntheticPivotTask(source, 3),
                     orv::bench::FloorRegionTopProducts, "Product"});
    return tasks;
}

// Presentation changes: definitions that differ from the task's in presentation only.
struct TChange {
    const char* name;
    TPivotDefinition other;
};

// Each change starts from a fresh copy of the task's definition, so only one presentation setting
// differs from the task at a time.
std::vector<TChange> Changes(const TTask& task) {
    std::vector<TChange> changes;
    TPivotDefinition d = task.definition;
    TPivotField& field = *d.FindField(task.field);
    // Ascending becomes descending, and any other order becomes ascending.
    field.sortOrder = field.sortOrder == TPivotSortOrder::psoAscending
                          ? TPivotSortOrder::psoDescending
                          : TPivotSortOrder::psoAscending;
    changes.push_back({"sort order", d});

    d = task.definition;
    TPivotField& bySummary = *d.FindField(task.field);
    // Toggles sorting by the Amount summary: off becomes "Amount" and on becomes off. Either way
    // the order is set to descending.
    bySummary.sortBySummaryField = bySummary.sortBySummaryField.empty() ? "Amount" : "";
    bySummary.sortOrder = TPivotSortOrder::psoDescending;
    changes.push_back({"sort by summary", d});

    d = task.definition;
    // No top-N becomes top 10, and any existing top-N becomes top 20. For example, task 3's top 10
    // becomes top 20.
    d.FindField(task.field)->topValueCount = d.FindField(task.field)->topValueCount ? 20 : 10;
    changes.push_back({"top N", d});

    d = task.definition;
    // The two collapse changes are added only when Region is visible. Such a task gets five
    // changes; any other task gets three.
    if (d.FindField("Region")->visible) {
        // Collapses only the group whose key is North.
        d.SetGroupExpanded("Region", {std::string("North")}, false);
        changes.push_back({"collapse a group", d});
        d = task.definition;
        d.CollapseAll();
        changes.push_back({"collapse all", d});
    }
    return changes;
}

// The value of a result cell as a check figure: (row item, column item) counted from the end
// when negative.
double CellValue(const TPivotResult& result, long row, long column, std::size_t data = 0) {
    // A negative index counts back from the end: -1 with 5 row items reads item 4. PrintChecks
    // uses (-1, -1) for its grand figures.
    const auto rows = static_cast<long>(result.Rows().ItemCount());
    const auto columns = static_cast<long>(result.Columns().ItemCount());
    const auto value =
        result.Value(static_cast<std::size_t>(row < 0 ? rows + row : row),
                     static_cast<std::size_t>(column < 0 ? columns + column : column), data);
    // An empty cell reads as 0.
    return value.value_or(0);
}

// Prints a line starting "check" with figures the DuckDB side also computes, so that the driver
// can compare them.
void PrintChecks(std::size_t rows, int task, const TPivotResult& result) {
    if (task == 1) {
        std::printf("check rows=%zu task=1 grand_amount=%.6f groups=%zu\n", rows,
                    CellValue(result, -1, -1), result.Rows().ItemCount());
    } else if (task == 2) {
        std::printf("check rows=%zu task=2 grand_amount=%.6f grand_avg_quantity=%.9f "
                    "groups=%zu\n",
                    rows, CellValue(result, -1, -1, 0), CellValue(result, -1, -1, 1),
                    result.Rows().ItemCount());
    } else {
        // For task 3, sums the first column's data value over every Others row item.
        double others = 0;
        for (std::size_t i = 0; i < result.Rows().ItemCount(); ++i)
            if (result.Rows().Item(i).kind == TPivotItemKind::pikOthers)
                others += result.Value(i, 0, 0).value_or(0);
        std::printf("check rows=%zu task=3 others_amount=%.6f groups=%zu\n", rows, others,
                    result.Rows().ItemCount());
    }
}

// Writes a header, then one line per table row in table order. The process exits if the file
// cannot be opened.
void WriteCsv(const TPivotSource& source, const std::string& path) {
    const orv::bench::TFloorColumns c(source);
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fputs("Region,Country,Product,Customer,Year,Quantity,Amount\n", out);
    // Turns a row's dictionary code into the text it stands for.
    auto text = [](const TPivotColumn* column, std::size_t row) {
        return column->dictionaryEntry(column->codes[row]);
    };
    for (std::size_t i = 0; i < c.rows; ++i) {
        const auto region = text(c.region, i), country = text(c.country, i),
                   product = text(c.product, i), customer = text(c.customer, i);
        // Amounts are cents over 100, so two decimals read back as the same double.
        std::fprintf(out, "%.*s,%.*s,%.*s,%.*s,%d,%d,%.2f\n", static_cast<int>(region.size()),
                     region.data(), static_cast<int>(country.size()), country.data(),
                     static_cast<int>(product.size()), product.data(),
                     static_cast<int>(customer.size()), customer.data(), c.year->int32Values[i],
                     c.quantity->int32Values[i], c.amount->doubleValues[i]);
    }
    std::fclose(out);
}

// Builds one cube of the given size and times every task on it. The re-layout lines are collected
// while the tasks run and printed only after the main table.
void RunCube(std::size_t rows, int runs, int onlyTask, const std::string& csvDirectory) {
    orv::memtable::TnbmtMemTable table("mtbMemTableMain");
    const double fill = Milliseconds([&] { orv::bench::FillSyntheticCube(table, rows); });
    const TPivotSource source = MakePivotSource(table);
    const std::size_t tableBytes = TableBytes(table);
    std::printf("\n== %zu rows: table %.1f MB in the in-memory table (raw columns %.1f MB), "
                "filled in %.0f ms, load average %.2f\n",
                rows, static_cast<double>(tableBytes) / 1e6,
                static_cast<double>(orv::bench::RawColumnBytes(rows)) / 1e6, fill, LoadAverage());
    if (!csvDirectory.empty()) {
        const std::string path = csvDirectory + "/cube-" + std::to_string(rows) + ".csv";
        WriteCsv(source, path);
        std::printf("rows written to %s\n", path.c_str());
    }
    const orv::bench::TFloorColumns floorColumns(source);

    std::printf("%-32s %9s %9s %9s %9s %7s %9s %9s %7s\n", "task", "ours med", "ours min",
                "floor med", "floor min", "ratio", "1st (dom)", "state MB", "% table");
    TPivotEngine engine(source, TPivotNumberSymbols{});
    std::vector<std::string> relayoutLines;
    int taskNumber = 0;
    for (const TTask& task : Tasks(source)) {
        // taskNumber is incremented before the test, so a skipped task still uses up its number.
        // onlyTask 0 runs every task.
        if (++taskNumber != onlyTask && onlyTask != 0)
            continue;
        // The first compute is timed on its own and reported in the "1st (dom)" column.
        const double first = Milliseconds([&] { engine.Compute(task.definition); });
        // Alternating the two, so that both see the same machine.
        std::vector<double> ours, floor;
        for (int run = 0; run < runs; ++run) {
            floor.push_back(Milliseconds([&] { sink = task.floor(floorColumns); }));
            ours.push_back(Milliseconds([&] {
                // Dropping the aggregation before each timed compute makes every run a full
                // recompute from the rows.
                engine.DropAggregation();
                engine.Compute(task.definition);
            }));
        }
        const TTimes o = Summarise(ours), f = Summarise(floor);
        // Computed once more for the check figures. The state memory is read after this compute.
        const auto result = engine.Compute(task.definition);
        const std::size_t state = engine.StateMemoryBytes();
        std::printf("%-32s %9.1f %9.1f %9.1f %9.1f %7.2f %9.1f %9.2f %7.2f\n", task.name, o.median,
                    o.min, f.median, f.min, o.median / f.median, first,
                    static_cast<double>(state) / 1e6,
                    100.0 * static_cast<double>(state) / static_cast<double>(tableBytes));
        PrintChecks(rows, taskNumber, *result);

        for (const TChange& change : Changes(task)) {
            // From the task's own layout to the changed one each time: the change is timed,
            // going back is not.
            std::vector<double> times, processor;
            bool aggregated = false;
            for (int run = 0; run < runs; ++run) {
                // Returns to the task's own layout before each run; this step is not timed.
                engine.Compute(task.definition);
                // The wall-clock timer sits inside the thread-time timer, so both figures describe
                // the same compute of the changed layout.
                processor.push_back(ThreadMilliseconds(
                    [&] { times.push_back(Milliseconds([&] { engine.Compute(change.other); })); }));
                // Set if any run had to aggregate again. That line is then marked, because a
                // presentation change is expected to re-layout without reading the rows.
                aggregated = aggregated || engine.LastComputeAggregated();
            }
            const TTimes t = Summarise(times), p = Summarise(processor);
            // snprintf cuts off anything past 199 characters.
            char line[200];
            std::snprintf(line, sizeof line, "%-32s %-18s %9.2f %9.2f %9.2f %9.2f%s", task.name,
                          change.name, t.median, t.min, t.max, p.median,
                          aggregated ? "  (read the rows again!)" : "");
            relayoutLines.emplace_back(line);
        }
    }
    std::printf("\nre-layout after a presentation change (ms; cpu: processor time, median)\n"
                "%-32s %-18s %9s %9s %9s %9s\n",
                "task", "change", "median", "min", "max", "cpu");
    for (const auto& line : relayoutLines)
        std::printf("%s\n", line.c_str());
    std::printf("load average after: %.2f\n", LoadAverage());
}

// Splits the text on commas and reads each piece as a number. "1000,5000" gives {1000, 5000},
// "1000," gives {1000, 0}, and an empty text gives {0}.
std::vector<std::size_t> ParseSizes(const std::string& text) {
    std::vector<std::size_t> sizes;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        sizes.push_back(std::strtoull(text.substr(start, comma - start).c_str(), nullptr, 10));
        start = comma + 1;
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::size_t> sizes{1000000, 10000000};
    int runs = 7;
    int onlyTask = 0;
    std::string csvDirectory;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            sizes = ParseSizes(argv[++i]);
        } else if (arg == "--runs" && i + 1 < argc) {
            // Keeps runs at 1 or more, so Summarise always gets at least one sample.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--task" && i + 1 < argc) {
            onlyTask = std::atoi(argv[++i]);
        } else if (arg == "--csv" && i + 1 < argc) {
            csvDirectory = argv[++i];
        } else {
            // An unknown argument, or an option with no value after it, prints the usage and exits
            // with 2 before any cube is built.
            std::fprintf(stderr, "usage: orv_pivot_bench [--rows N,N...] [--runs R] [--task T] "
                                 "[--csv DIR]\n");
            return 2;
        }
    }
    // Each size gets its own table inside RunCube, freed when that call returns, before the next
    // size is filled.
    for (const std::size_t rows : sizes)
        RunCube(rows, runs, onlyTask, csvDirectory);
    return 0;
}

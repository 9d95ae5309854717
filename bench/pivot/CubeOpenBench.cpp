// Reopening a saved cube and computing its first pivots, as a user does after Open Cube:
// the cube file is loaded through the CSV stream format and the three pivots of the pivot
// benchmark are computed once each. duckdb/open.mjs times DuckDB opening its own database
// file of the same rows and running the same queries (run_open_bench.sh runs both).
//
//   orv_cube_open_bench save ROWS FILE       write the synthetic cube (not timed)
//   orv_cube_open_bench open FILE [TASK...]  time load, each pivot (or only the pivots TASK,
//                                            1 to 3, in the order given: the first one on
//                                            the table as loaded, the others re-layouts of
//                                            the open table), peak memory
//
// Each run is its own process, so that the peak memory belongs to this opening alone.
#include "PivotTasks.h"
#include "SyntheticCube.h"
#include "memtable/TnbmtMemTable.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"
#include "pivot/MemTablePivotSource.h"
#include "pivot/TPivotEngine.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace orv::pivot;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// VmRSS or VmHWM (peak) of this process in bytes.
std::size_t StatusBytes(const std::string& which) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == which) {
            std::size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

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

// Processor time (user and system, all threads) this process used so far.
double ProcessorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

// Whether the table was read from the mapped cache copy rather than parsed from the file.
bool ReadFromCache() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.ends_with(".ovcache"))
            return true;
    return false;
}

int Open(const std::string& file, std::vector<int> tasks) {
    if (tasks.empty() || tasks == std::vector<int>{0})
        tasks = {1, 2, 3};
    const std::size_t before = StatusBytes("VmRSS:");
    orv::memtable::TnbmtMemTable table("mtbMemTableMain");
    orv::memtable::TnbmtMemTableCSVStreamFormat format;
    auto start = Clock::now();
    const double processorBefore = ProcessorSeconds();
    table.LoadThroughFormat(file, &format);
    const double load = Seconds(start);
    const double loadProcessor = ProcessorSeconds() - processorBefore;
    const std::size_t peak = StatusBytes("VmHWM:");
    const std::size_t tableBytes = TableBytes(table);

    start = Clock::now();
    const TPivotSource source = MakePivotSource(table);
    TPivotEngine engine(source, TPivotNumberSymbols{});
    std::string pivots;
    double first = 0;
    for (const int task : tasks) {
        const TPivotDefinition d = orv::bench::SyntheticPivotTask(source, task);
        const auto step = Clock::now();
        const double processor = ProcessorSeconds();
        const auto result = engine.Compute(d);
        char text[64];
        std::snprintf(text, sizeof text, "%s%d:%.3f/%.3f", pivots.empty() ? "" : " ", task,
                      Seconds(step), ProcessorSeconds() - processor);
        pivots += text;
        if (task == 1)
            first = result->Value(0, 0, 0).value_or(0);
    }
    const double total = load + Seconds(start);

    std::printf("orvalon open  rows=%d from %s load=%.3f s (processor %.3f s) pivots "
                "(task:wall/processor s) %s total=%.3f s "
                "table=%.1f MB peak while opening=%.1f MB (%.2f x table, %.1f MB before) "
                "peak=%.1f MB first=%.2f load average %.2f\n",
                table.RecordCount(), ReadFromCache() ? "cache" : "file", load, loadProcessor,
                pivots.c_str(), total, double(tableBytes) / 1e6, double(peak) / 1e6,
                double(peak - before) / double(tableBytes), double(before) / 1e6,
                double(StatusBytes("VmHWM:")) / 1e6, first, LoadAverage());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "save" && argc == 4) {
            orv::bench::WriteSyntheticCube(argv[3], std::stoul(argv[2]));
            return 0;
        }
        if (mode == "open" && argc >= 3) {
            std::vector<int> tasks;
            for (int i = 3; i < argc; ++i)
                tasks.push_back(std::stoi(argv[i]));
            return Open(argv[2], tasks);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: orv_cube_open_bench save ROWS FILE | open FILE [TASK...]\n");
    return 2;
}

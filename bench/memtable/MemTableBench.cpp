// Save and load figures of the CSV stream format on the synthetic cube.
//
//   memtable_bench save ROWS FILE [THREADS]   generate ROWS records, time saving them to FILE
//   memtable_bench load FILE [THREADS]        time loading FILE; resident memory of the table
//   memtable_bench insert ROWS                time filling the cube record by record through
//                                             the cursor (insert before the current record,
//                                             as cube loading does)
//
// Each run is its own process, so that the resident memory measured after a load belongs to
// the loaded table alone.
#include "SyntheticCube.h"
#include "memtable/TnbmtMemTableCSVStreamFormat.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace orv::memtable;
using Clock = std::chrono::steady_clock;

size_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            size_t kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

int Save(size_t rows, const std::string& file, unsigned threads) {
    TnbmtMemTable table("mtbMemTableMain");
    auto start = Clock::now();
    orv::bench::FillSyntheticCube(table, rows);
    const double generate = Seconds(start);
    TnbmtMemTableCSVStreamFormat format;
    format.Threads = threads;
    start = Clock::now();
    table.SaveThroughFormat(file, &format);
    const double save = Seconds(start);
    const double mb = double(std::filesystem::file_size(file)) / 1e6;
    std::printf("orvalon save  rows=%zu threads=%u file=%.1f MB generate=%.2f s save=%.3f s "
                "%.0f MB/s %.2f M rows/s\n",
                rows, threads, mb, generate, save, mb / save, double(rows) / save / 1e6);
    return 0;
}

int Load(const std::string& file, unsigned threads) {
    const size_t before = ResidentBytes();
    TnbmtMemTable table("mtbMemTableMain");
    TnbmtMemTableCSVStreamFormat format;
    format.Threads = threads;
    format.CacheFolder.clear(); // the parser is measured, not the cube cache
    const auto start = Clock::now();
    table.LoadThroughFormat(file, &format);
    const double load = Seconds(start);
    const size_t after = ResidentBytes();
    const size_t rows = size_t(table.RecordCount());
    const double mb = double(std::filesystem::file_size(file)) / 1e6;
    const size_t raw = orv::bench::RawColumnBytes(rows);
    std::printf("orvalon load  rows=%zu threads=%u file=%.1f MB load=%.3f s %.0f MB/s "
                "%.2f M rows/s resident=%.1f MB (%.1f bytes/row) raw columns=%.1f MB "
                "ratio=%.2f\n",
                rows, threads, mb, load, mb / load, double(rows) / load / 1e6,
                double(after - before) / 1e6, double(after - before) / double(rows),
                double(raw) / 1e6, double(after - before) / double(raw));
    return 0;
}

int Insert(size_t rows) {
    // The synthetic rows, copied field by field as values the way a query result is.
    TnbmtMemTable source;
    orv::bench::FillSyntheticCube(source, rows);
    TnbmtMemTable cube("mtbMemTableMain");
    orv::bench::DefineSyntheticCube(cube);
    cube.Open();
    cube.DisableControls();
    const auto start = Clock::now();
    for (source.First(); !source.Eof(); source.Next()) {
        cube.Insert();
        for (int f = 0; f < source.FieldCount(); ++f)
            cube.Field(f).SetAsVariant(source.Field(f).AsVariant());
        cube.Post();
    }
    const double insert = Seconds(start);
    cube.EnableControls();
    const auto settleStart = Clock::now();
    (void)cube.Column(0); // puts storage into row order (the reverse of insertion)
    const double settle = Seconds(settleStart);
    std::printf("orvalon insert rows=%zu insert=%.3f s %.2f M rows/s, first column view %.3f s\n",
                rows, insert, double(rows) / insert / 1e6, settle);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "save" && argc >= 4)
            return Save(std::stoul(argv[2]), argv[3], argc > 4 ? unsigned(std::stoul(argv[4])) : 0);
        if (mode == "insert" && argc >= 3)
            return Insert(std::stoul(argv[2]));
        if (mode == "load" && argc >= 3)
            return Load(argv[2], argc > 3 ? unsigned(std::stoul(argv[3])) : 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: memtable_bench save ROWS FILE [THREADS] | load FILE [THREADS] | "
                         "insert ROWS\n");
    return 2;
}

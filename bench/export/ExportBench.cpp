// The four exports of the Customer by Year pivot (200,000 row groups) of the synthetic cube:
// elapsed time, file size, and the memory the export takes beyond what the program held
// before it (the peak resident size during the export minus the resident size before),
// beside the file size plus the pivot result's own memory.
//
//   orv_export_bench [--rows N] [--dir DIR] [--only xlsx|txt|html|xml] [--keep]
//
// Defaults: 10,000,000 rows; the files go to a fresh folder under DIR (default: the system's
// temporary folder) and are removed at the end.

#include "SyntheticCube.h"
#include "cube/export/PivotExport.h"
#include "memtable/TnbmtMemTable.h"
#include "pivot/MemTablePivotSource.h"
#include "pivot/TPivotEngine.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

using namespace orv;

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A line of /proc/self/status in kilobytes.
long StatusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::char_traits<char>::length(key), nullptr, 10);
    return -1;
}

// Starts a new peak of the resident size (Linux: "5" to clear_refs).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::size_t rows = 10'000'000;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string only;  // one kind, for profiling it alone
    bool keep = false; // leave the files for a look
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (option == "--keep") {
            keep = true;
            continue;
        }
        if (!value)
            break;
        ++i;
        if (option == "--rows")
            rows = std::strtoull(value, nullptr, 10);
        else if (option == "--dir")
            base = value;
        else if (option == "--only")
            only = value;
    }
    const auto folder = base / ("orvalon-export-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    memtable::TnbmtMemTable table("mtbMemTableMain");
    auto start = std::chrono::steady_clock::now();
    bench::FillSyntheticCube(table, rows);
    std::printf("cube: %zu rows filled in %.1f s\n", rows, Seconds(start));

    pivot::TPivotEngine engine(pivot::MakePivotSource(table));
    auto definition = pivot::TPivotDefinition::FromSource(engine.Source());
    definition.MoveField("Customer", pivot::TPivotArea::pvaRow, 0);
    definition.MoveField("Year", pivot::TPivotArea::pvaColumn, 0);
    definition.MoveField("Amount", pivot::TPivotArea::pvaData, 0);
    definition.MoveField("Quantity", pivot::TPivotArea::pvaData, 1);
    definition.FindField("Quantity")->summaryKind = pivot::TPivotSummaryKind::pskAverage;
    start = std::chrono::steady_clock::now();
    const auto result = pivot::TPivotFlatGrid::ExpandedResult(engine, definition);
    const pivot::TPivotFlatGrid grid(*result);
    std::printf("pivot: %zu lines x %zu columns computed in %.2f s, result %.1f MB\n",
                grid.LineCount(), grid.ColumnCount(), Seconds(start), result->MemoryBytes() / 1e6);

    std::printf("%-6s %9s %9s %11s %13s %15s\n", "kind", "seconds", "CPU s", "file MB",
                "extra RSS MB", "file+result MB");
    for (const auto kind : {cube::TPivotExportKind::pekExcel, cube::TPivotExportKind::pekText,
                            cube::TPivotExportKind::pekHtml, cube::TPivotExportKind::pekXml}) {
        if (!only.empty() && only != cube::ExportExtension(kind))
            continue;
        const std::string path = cube::ExportFileName((folder / "customers").string(), kind);
        const long before = StatusKilobytes("VmRSS:");
        ResetPeak();
        start = std::chrono::steady_clock::now();
        const double cpuStart = CpuSeconds();
        cube::WritePivotExport(grid, kind, path);
        const double seconds = Seconds(start);
        const double cpu = CpuSeconds() - cpuStart;
        const long peak = StatusKilobytes("VmHWM:");
        const double fileMb = std::filesystem::file_size(path) / 1e6;
        std::printf("%-6s %9.2f %9.2f %11.1f %13.1f %15.1f\n", cube::ExportExtension(kind).c_str(),
                    seconds, cpu, fileMb, (peak - before) / 1e3,
                    fileMb + result->MemoryBytes() / 1e6);
    }
    if (keep)
        std::printf("files kept in %s\n", folder.c_str());
    else
        std::filesystem::remove_all(folder);
    return 0;
}

// The print preview of the Customer by Year pivot (200,000 row groups) of the synthetic cube:
// how long after the command the first page is on screen. The engine has already aggregated
// the pivot for the grid, as it has when the user presses Preview, so what is timed is the
// expanded layout, the report's page layout and the first page painted in the preview window.
//
//   QT_QPA_PLATFORM=offscreen orv_preview_bench [--rows N]
//
// Defaults: 10,000,000 rows.

#include "SyntheticCube.h"
#include "cube/ui/TFPrintPreview.h"
#include "cube/ui/TPivotReport.h"
#include "memtable/TnbmtMemTable.h"
#include "pivot/MemTablePivotSource.h"
#include "pivot/TPivotEngine.h"
#include "pivot/TPivotFlatGrid.h"

#include <QApplication>
#include <QPrinter>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace orv;

namespace {

double Milliseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::size_t rows = 10'000'000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--rows")
            rows = std::strtoull(argv[i + 1], nullptr, 10);

    memtable::TnbmtMemTable table("mtbMemTableMain");
    bench::FillSyntheticCube(table, rows);
    pivot::TPivotEngine engine(pivot::MakePivotSource(table));
    auto definition = pivot::TPivotDefinition::FromSource(engine.Source());
    definition.MoveField("Customer", pivot::TPivotArea::pvaRow, 0);
    definition.MoveField("Year", pivot::TPivotArea::pvaColumn, 0);
    definition.MoveField("Amount", pivot::TPivotArea::pvaData, 0);
    definition.MoveField("Quantity", pivot::TPivotArea::pvaData, 1);
    auto start = std::chrono::steady_clock::now();
    const auto shown = engine.Compute(definition); // what the grid shows
    std::printf("cube: %zu rows; pivot aggregated for the grid in %.0f ms, %zu row items\n", rows,
                Milliseconds(start), shown->Rows().ItemCount());

    QPrinter printer;
    for (int run = 1; run <= 3; ++run) {
        start = std::chrono::steady_clock::now();
        auto result = pivot::TPivotFlatGrid::ExpandedResult(engine, definition);
        const double expanded = Milliseconds(start);
        cube::ui::TPivotReport report(std::move(result), QString(),
                                      cube::ui::TPivotReportSettings::Defaults());
        const double laidOut = Milliseconds(start);
        const int pages = report.PageCount();
        cube::ui::TFPrintPreview preview(std::move(report), printer);
        const double firstPage = Milliseconds(start);
        std::printf("run %d: expanded layout %.0f ms, report %.0f ms (%d pages), first page "
                    "shown %.0f ms\n",
                    run, expanded, laidOut - expanded, pages, firstPage);
        // Paging on: one more page painted.
        start = std::chrono::steady_clock::now();
        preview.SetPage(pages / 2);
        std::printf("       a page in the middle %.0f ms\n", Milliseconds(start));
    }
    return 0;
}

// Pivot grid benchmark on the synthetic cube (Customer: 200,000 groups), offscreen:
// - first paint after a field is dropped into an area, against the engine's own recompute
//   time for the same change;
// - paint time of one scroll step (line, page, sideways), against the same on a small cube.
//
//   QT_QPA_PLATFORM=offscreen orv_pivotgrid_bench [ROWS]    (default 10,000,000)

#include "SyntheticCube.h"
#include "memtable/TnbmtMemTable.h"
#include "pivot/MemTablePivotSource.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotFilterPopup.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orv::pivot::TPivotArea;
using orv::pivot::TPivotDefinition;
using orv::pivotgrid::TPivotGrid;

struct TStats {
    double median = 0, mean = 0, max = 0;
};

TStats Summarise(std::vector<double> samples) {
    TStats stats;
    if (samples.empty())
        return stats;
    std::sort(samples.begin(), samples.end());
    stats.median = samples[samples.size() / 2];
    stats.max = samples.back();
    for (double s : samples)
        stats.mean += s;
    stats.mean /= static_cast<double>(samples.size());
    return stats;
}

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Paint time of one scroll step, repeated: the step itself is not timed, the repaint is.
TStats ScrollSteps(TPivotGrid& grid, QScrollBar* bar, QAbstractSlider::SliderAction action,
                   int steps) {
    std::vector<double> samples;
    for (int i = 0; i < steps; ++i) {
        bar->triggerAction(action);
        QElapsedTimer timer;
        timer.start();
        grid.viewport()->repaint();
        samples.push_back(Milliseconds(timer));
    }
    return Summarise(samples);
}

void PrintScroll(const char* what, const TStats& stats) {
    std::printf("  %-34s median %6.2f ms  mean %6.2f ms  max %6.2f ms\n", what, stats.median,
                stats.mean, stats.max);
}

void MeasureScrolling(TPivotGrid& grid, const char* title) {
    std::printf("%s: %zu row items, %zu cell columns\n", title, grid.Geometry().RowItemCount(),
                grid.Geometry().CellColumnCount());
    QScrollBar* vertical = grid.verticalScrollBar();
    vertical->setValue(vertical->maximum() / 2);
    grid.viewport()->repaint(); // warm caches
    PrintScroll("line step down",
                ScrollSteps(grid, vertical, QAbstractSlider::SliderSingleStepAdd, 200));
    PrintScroll("page step down",
                ScrollSteps(grid, vertical, QAbstractSlider::SliderPageStepAdd, 50));
    PrintScroll("line step sideways", ScrollSteps(grid, grid.horizontalScrollBar(),
                                                  QAbstractSlider::SliderSingleStepAdd, 20));
}

// Drags a hidden field from the field list window into the grid's row field area and
// repaints; returns the time from the release to the end of the first paint.
double DropIntoRows(TPivotGrid& grid, const std::string& column) {
    QListWidget* list = grid.FieldListWindow()->List();
    const QPoint start = grid.FieldListWindow()->FieldItemRect(column).center();
    const QRect rows = grid.Geometry().rowFieldArea;
    const QPoint target =
        list->viewport()->mapFromGlobal(grid.viewport()->mapToGlobal(rows.center()));
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(list->viewport(), (start + target) / 2);
    QTest::mouseMove(list->viewport(), target);
    QElapsedTimer timer;
    timer.start();
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, target);
    grid.viewport()->repaint();
    return Milliseconds(timer);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::size_t rows =
        argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10)) : 10'000'000;

    orv::memtable::TnbmtMemTable table("mtbMemTableMain");
    QElapsedTimer fill;
    fill.start();
    orv::bench::FillSyntheticCube(table, rows);
    std::printf("synthetic cube: %zu rows, filled in %.0f ms\n", rows, Milliseconds(fill));

    orv::pivot::TPivotEngine engine(orv::pivot::MakePivotSource(table));
    TPivotGrid grid;
    grid.resize(1280, 800);
    grid.show();
    if (!QTest::qWaitForWindowExposed(&grid))
        return 1;
    grid.FieldListWindow()->move(1300, 0);
    grid.FieldListWindow()->show();
    if (!QTest::qWaitForWindowExposed(grid.FieldListWindow()))
        return 1;
    grid.SetEngine(&engine);
    grid.ResetFields();
    grid.EditDefinition([](TPivotDefinition& d) {
        d.MoveField("Year", TPivotArea::pvaColumn, 0);
        d.MoveField("Amount", TPivotArea::pvaData, 0);
    });
    const TPivotDefinition before = grid.Definition();
    TPivotDefinition after = before;
    after.MoveField("Customer", TPivotArea::pvaRow, 0);

    // The first drop builds the Customer groups' domain (cold); later drops reuse it (warm).
    // The grid times its engine call, so its own share comes from the same drop.
    std::printf("drop Customer into rows:\n");
    std::vector<double> engineWarm, dropWarm, shareWarm;
    for (int round = 0; round < 8; ++round) {
        grid.SetDefinition(before);
        const double dropTime = DropIntoRows(grid, "Customer");
        // The drop also fits Customer's width to its values.
        TPivotDefinition dropped = grid.Definition();
        dropped.FindField("Customer")->width = after.FindField("Customer")->width;
        if (dropped != after) {
            std::fprintf(stderr, "the drop did not place Customer in the rows\n");
            return 1;
        }
        const double engineTime = grid.LastComputeMilliseconds();
        if (round == 0) {
            std::printf("  cold: engine recompute %7.1f ms, drop to first paint %7.1f ms, grid's "
                        "share %5.1f ms\n",
                        engineTime, dropTime, dropTime - engineTime);
            continue;
        }
        engineWarm.push_back(engineTime);
        dropWarm.push_back(dropTime);
        shareWarm.push_back(dropTime - engineTime);
    }
    const TStats share = Summarise(shareWarm);
    std::printf("  warm, median of %zu: engine recompute %7.1f ms, drop to first paint %7.1f ms\n",
                dropWarm.size(), Summarise(engineWarm).median, Summarise(dropWarm).median);
    std::printf("  grid's share (target: under 50 ms): median %5.1f ms, max %5.1f ms\n",
                share.median, share.max);

    {
        // Listing 200,000 values reads the column once and sorts its texts.
        const auto& fields = grid.Definition().fields;
        const auto customer = std::find_if(
            fields.begin(), fields.end(), [](const auto& f) { return f.columnName == "Customer"; });
        QElapsedTimer timer;
        timer.start();
        grid.ShowFilterPopup(static_cast<int>(customer - fields.begin()));
        const double popupTime = Milliseconds(timer);
        if (grid.ActiveFilterPopup())
            grid.ActiveFilterPopup()->close();
        std::printf("open the Customer filter popup       %7.1f ms\n", popupTime);
    }

    MeasureScrolling(grid, "large result (Customer x Year)");

    // The same grid over the small result of Region x Year.
    grid.EditDefinition([](TPivotDefinition& d) {
        d.HideField("Customer");
        d.MoveField("Region", TPivotArea::pvaRow, 0);
    });
    MeasureScrolling(grid, "small result (Region x Year)");
    return 0;
}

// Builder component benchmark, offscreen, on the 200-line SELECT of the SQL benchmark:
// - SetSQL into a visible builder that makes a window for every table (with a link per
//   join) and the repaint that follows; target under 100 ms;
// - GetSQL after one visual change (a field checked or unchecked on the canvas); target
//   under 1 ms.
//
//   QT_QPA_PLATFORM=offscreen orv_querybuilder_builder_bench [ROUNDS]    (default 50)

#include "LargeSelect.h"
#include "querybuilder/ui/TInterBaseQueryBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

using namespace orv::qb;
using namespace orv::qb::ui;

double ProcessMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

void Print(const char* what, const std::vector<double>& elapsed,
           const std::vector<double>& processor, double target) {
    const double median = Median(elapsed);
    std::printf("  %-34s elapsed median %8.3f ms  max %8.3f ms  processor median %8.3f ms  %s\n",
                what, median, *std::max_element(elapsed.begin(), elapsed.end()), Median(processor),
                Median(processor) < target ? "(under target)" : "(OVER TARGET)");
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const std::string sql = bench::LargeSelect();

    TQBFieldSource columns;
    for (const char* name : {"ID", "PARENT_ID", "NAME", "AMOUNT", "CODE", "CREATED", "FLAG"})
        columns.push_back({name, TQBFieldType::ftInteger});
    for (int i = 1; columns.size() < 20; ++i)
        columns.push_back({"EXTRA_" + std::to_string(i), TQBFieldType::ftString});

    TInterBaseQueryBuilder builder;
    builder.resize(1600, 1000);
    builder.OnGetTableFields() = [&columns](const std::string&) -> std::optional<TQBTableFields> {
        return TQBTableFields{columns, std::nullopt};
    };
    builder.show();
    if (!QTest::qWaitForWindowExposed(&builder))
        return 1;

    std::vector<double> load, loadProcessor;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double processor = ProcessMilliseconds();
        builder.SetSQL(sql);
        builder.Canvas().viewport()->repaint();
        loadProcessor.push_back(ProcessMilliseconds() - processor);
        load.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("builder: %zu windows, %zu links, %d model tables, %d joins\n",
                builder.Canvas().TableWindows().size(), builder.Canvas().LinkList().size(),
                builder.Parser().Tables().Count(), builder.Parser().Joins().Count());
    Print("SetSQL and repaint", load, loadProcessor, 100.0);

    // One check mark toggled on the canvas, then the SQL text the workbench shows.
    TQBTable& window = *builder.Canvas().TableWindows().front();
    TQBListItem& row = *window.FindItem("EXTRA_1");
    std::vector<double> generate, generateProcessor;
    for (int r = 0; r < rounds * 20; ++r) {
        window.SetChecked(row, !row.Checked);
        QElapsedTimer timer;
        timer.start();
        const double processor = ProcessMilliseconds();
        const std::string text = builder.GetSQL();
        generateProcessor.push_back(ProcessMilliseconds() - processor);
        generate.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (text.empty())
            return 1;
    }
    Print("GetSQL after one visual change", generate, generateProcessor, 1.0);
    return 0;
}

// Builder canvas benchmark, offscreen: 50 windows of 100 fields each and 100 links between
// them, most of them in view of a 1920 x 1080 canvas.
// - one full repaint of the visible canvas;
// - one drag step of a window with links: the pointer moves 3 pixels with the button held
//   and the canvas repaints what changed.
//
//   QT_QPA_PLATFORM=offscreen orv_querybuilder_canvas_bench [ROUNDS]    (default 200)

#include "querybuilder/TQBIBSelectParser.h"
#include "querybuilder/ui/TQBModelSync.h"
#include "querybuilder/ui/TQBWorkArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

using namespace orv::qb;
using namespace orv::qb::ui;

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

// Processor time of the whole process (all threads), in milliseconds: on a busy machine it
// shows the work done, where elapsed time also shows the waiting.
double ProcessMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Print(const char* what, const TStats& elapsed, const TStats& processor) {
    std::printf("  %-28s elapsed median %6.2f ms  mean %6.2f ms  max %6.2f ms\n", what,
                elapsed.median, elapsed.mean, elapsed.max);
    std::printf("  %-28s processor median %6.2f ms  mean %6.2f ms  %s\n", "", processor.median,
                processor.mean, processor.median < 8.0 ? "(under 8 ms)" : "(OVER 8 ms)");
}

void SendMove(QWidget* target, QPoint pos) {
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    TQBIBSelectParser parser;
    TQBWorkArea canvas;
    canvas.resize(1920, 1080);
    TQBModelSync sync(canvas, parser);
    canvas.show();
    if (!QTest::qWaitForWindowExposed(&canvas))
        return 1;

    // 50 windows of 100 fields in a grid of 10 x 5.
    TQBFieldSource fields;
    for (int i = 0; i < 100; ++i)
        fields.push_back({"FIELD_NUMBER_" + std::to_string(i),
                          i % 3 == 0 ? TQBFieldType::ftInteger : TQBFieldType::ftString});
    canvas.SetPaintLocked(true);
    std::vector<TQBTable*> windows;
    for (int i = 0; i < 50; ++i) {
        TQBTable* window =
            canvas.AddTable("TABLE_" + std::to_string(i), "", QPoint(0, 0), false, fields);
        window->SetBounds(QRect(20 + (i % 10) * 190, 20 + (i / 10) * 210, 170, 180));
        windows.push_back(window);
        for (int f = 0; f < 100; f += 7)
            window->SetChecked(window->Item(f), true);
    }
    // 100 links: each window to its right and lower neighbours, then across.
    std::mt19937 random(7);
    int links = 0;
    for (int i = 0; links < 100; i = (i + 1) % 50) {
        const int j = (i + 1 + static_cast<int>(random() % 12)) % 50;
        TQBListItem& from = windows[i]->Item(static_cast<int>(random() % 100));
        TQBListItem& to = windows[j]->Item(static_cast<int>(random() % 100));
        if (canvas.CreateLink(*windows[i], *windows[j], from, to))
            ++links;
    }
    canvas.SetPaintLocked(false);
    QApplication::processEvents();
    std::printf("canvas: %zu windows, %zu links, %zu joins, viewport %dx%d\n",
                canvas.TableWindows().size(), canvas.LinkList().size(), canvas.JoinList().size(),
                canvas.viewport()->width(), canvas.viewport()->height());

    // Every window drawn afresh (after a change of options), then from their pictures.
    std::vector<double> cold, coldProcessor;
    for (int r = 0; r < std::min(rounds, 20); ++r) {
        canvas.SetOptions(r % 2 ? TQBOptions() : TQBOptions(qboShowFieldTypes));
        QElapsedTimer timer;
        timer.start();
        const double processor = ProcessMilliseconds();
        canvas.viewport()->repaint();
        coldProcessor.push_back(ProcessMilliseconds() - processor);
        cold.push_back(Milliseconds(timer));
    }
    Print("repaint, windows drawn anew", Summarise(cold), Summarise(coldProcessor));
    std::vector<double> full, fullProcessor;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const double processor = ProcessMilliseconds();
        canvas.viewport()->repaint();
        fullProcessor.push_back(ProcessMilliseconds() - processor);
        full.push_back(Milliseconds(timer));
    }
    Print("full repaint", Summarise(full), Summarise(fullProcessor));

    // The window with the most links, dragged by its caption.
    TQBTable* busiest = windows.front();
    std::size_t most = 0;
    for (TQBTable* window : windows) {
        std::size_t count = 0;
        for (const auto& link : canvas.LinkList())
            count += (link->Item1().Table == window || link->Item2().Table == window) ? 1 : 0;
        if (count > most) {
            most = count;
            busiest = window;
        }
    }
    std::printf("dragging %s with %zu links\n", busiest->TableName().c_str(), most);
    QWidget* viewport = canvas.viewport();
    QPoint pointer = canvas.CanvasToClient(
        QPoint(busiest->CaptionTextRect().left() + 5, busiest->CaptionTextRect().center().y()));
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointer);
    std::vector<double> drag, dragProcessor;
    for (int r = 0; r < rounds; ++r) {
        pointer += QPoint(r % 40 < 20 ? 3 : -3, r % 20 < 10 ? 2 : -2);
        QElapsedTimer timer;
        timer.start();
        const double processor = ProcessMilliseconds();
        SendMove(viewport, pointer);
        QApplication::processEvents(); // paints what the move invalidated
        dragProcessor.push_back(ProcessMilliseconds() - processor);
        drag.push_back(Milliseconds(timer));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointer);
    Print("drag step (move + repaint)", Summarise(drag), Summarise(dragProcessor));
    return 0;
}

// The grid's state around the engine it shows: batching under an update lock, failures by
// code and by the user (the previous state stays), a new table under the same arrangement,
// a table changing under the engine, no engine at all, and the values the filter popup
// lists.

#include "GridTestFixture.h"
#include "pivot/TPivotError.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotFieldValues.h"
#include "pivotgrid/TPivotFilterPopup.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

using namespace orv::pivotgrid;
using namespace orv::pivotgrid::test;
using orv::pivot::TPivotArea;
using orv::pivot::TPivotDefinition;
using orv::pivot::TPivotValue;

class TstPivotGridState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void updateLockComputesOnce();
    void failedChangeByCodeKeepsThePreviousState();
    void failedMoveByTheUserIsReported();
    void newTableKeepsTheArrangement();
    void tableWithoutRows();
    void changingTableIsNeverRead();
    void noEngine();
    void filterListsTheValuesTheRowsHold();
};

void TstPivotGridState::updateLockComputesOnce() {
    TGridFixture fixture;
    TPivotGrid& grid = fixture.Grid();
    QSignalSpy changed(&grid, &TPivotGrid::ResultChanged);
    {
        TPivotGridUpdateLock lock(grid);
        fixture.ArrangeStandard();
        grid.MoveField("Quantity", TPivotArea::pvaData, 1);
        grid.CollapseAll();
        QCOMPARE(changed.count(), 0);
        // What is shown stays consistent with the result still on screen.
        QCOMPARE(grid.Geometry().RowItemCount(), grid.Result()->Rows().ItemCount());
        grid.viewport()->repaint();
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(fixture.RowHeaders(),
             (QStringList{"East|East", "North|North", "South|South", "Grand Total|Grand Total"}));
    QCOMPARE(grid.Result()->DataFieldCount(), std::size_t(2));
}

void TstPivotGridState::failedChangeByCodeKeepsThePreviousState() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    const TPivotDefinition before = grid.Definition();
    const auto resultBefore = grid.Result();
    TPivotDefinition broken = before;
    broken.fields.push_back({});
    broken.fields.back().columnName = "Ghost";
    broken.MoveField("Ghost", TPivotArea::pvaRow, 0);

    QVERIFY_THROWS_EXCEPTION(orv::pivot::TPivotError, grid.SetDefinition(broken));
    QVERIFY(grid.Definition() == before);
    QCOMPARE(grid.Result(), resultBefore);

    // Under a lock the failure comes at the end; nothing stale is left on screen.
    TPivotGridUpdateLock lock(grid);
    grid.SetDefinition(broken);
    QVERIFY_THROWS_EXCEPTION(orv::pivot::TPivotError, lock.Release());
    QVERIFY(!grid.Result());
    QCOMPARE(grid.Geometry().RowItemCount(), std::size_t(0));
    grid.viewport()->repaint();
}

void TstPivotGridState::failedMoveByTheUserIsReported() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    // A field of a layout made for another cube: listed, but bound to no column.
    grid.EditDefinition([](TPivotDefinition& d) {
        d.fields.push_back({});
        d.fields.back().columnName = "Ghost";
    });
    QSignalSpy failed(&grid, &TPivotGrid::UserActionFailed);
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);
    QWidget* list = grid.FieldListWindow()->List()->viewport();
    const QPoint target = MapBetween(grid.viewport(), grid.Geometry().rowFieldArea.center(), list);
    DragMouse(list, fixture.FieldListPoint("Ghost"), target);

    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QString("Field not found: Ghost"));
    QCOMPARE(moved.count(), 0);
    QVERIFY(!fixture.Field("Ghost").visible);
    QVERIFY(!grid.FieldListWindow()->FieldItemRect("Ghost").isEmpty());
    QCOMPARE(fixture.RowHeaders().size(), 8);
}

void TstPivotGridState::newTableKeepsTheArrangement() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.SetCurrentCell(7, 2);
    TGridTestTable refreshed;
    refreshed.AddText("Region", {"West", "North"});
    refreshed.AddText("Country", {"Ireland", "Norway"});
    refreshed.AddInt("Year", {2024, 2024});
    refreshed.AddReal("Amount", {10, 20});
    refreshed.AddInt("Quantity", {1, 2});
    fixture.ReplaceTable(std::move(refreshed));
    QCOMPARE(fixture.RowHeaders(),
             (QStringList{"North|Norway", "West|Ireland", "Grand Total|Grand Total"}));
    QCOMPARE(fixture.Field("Region").area, TPivotArea::pvaRow);
    // The current cell stays inside the smaller grid.
    QCOMPARE(grid.CurrentCell().value(), (std::pair<std::size_t, std::size_t>(2, 0)));
}

// A load that delivered no rows: the areas work, the trees and cells are empty.
void TstPivotGridState::tableWithoutRows() {
    TGridFixture fixture;
    TGridTestTable empty;
    empty.AddText("Region", {});
    empty.AddText("Country", {});
    empty.AddInt("Year", {});
    empty.AddReal("Amount", {});
    empty.AddInt("Quantity", {});
    TPivotGrid& grid = fixture.Grid();
    fixture.ReplaceTable(std::move(empty));
    fixture.ArrangeStandard();
    grid.viewport()->repaint();
    QCOMPARE(grid.Geometry().RowItemCount(), std::size_t(0));
    QCOMPARE(grid.Geometry().CellColumnCount(), std::size_t(0));
    QCOMPARE(grid.HitTest(grid.Geometry().cellArea.center()).region, TPivotGridRegion::pgrNone);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keySequence(&grid, QKeySequence::SelectAll);
    QVERIFY(!grid.CurrentCell());
    QVERIFY(grid.SelectionText().isEmpty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Region"));
    QVERIFY(grid.ActiveFilterPopup());
    QCOMPARE(grid.ActiveFilterPopup()->Model().rowCount(), 0);
    grid.ActiveFilterPopup()->close();
}

// Between the start and the end of a data change the window keeps running (a load that
// fetches in the background), and nothing of it may read the table: painting, tool tips,
// clicks on headers and filter marks, keys. Changes of the arrangement wait for the end.
void TstPivotGridState::changingTableIsNeverRead() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    TGridTestTable table = SalesTable();
    int reads = 0;
    orv::pivot::TPivotSource counted = table.Source();
    for (auto& column : counted.columns) {
        if (!column.dictionaryEntry)
            continue;
        column.dictionaryEntry = [inner = column.dictionaryEntry, &reads](std::uint32_t code) {
            ++reads;
            return inner(code);
        };
    }
    fixture.Engine().SetSource(counted);
    grid.DataChanged();
    grid.viewport()->repaint();
    QVERIFY(reads > 0);
    grid.SetCurrentCell(1, 0);
    QSignalSpy changed(&grid, &TPivotGrid::ResultChanged);

    grid.BeginDataChange();
    reads = 0;
    QVERIFY(!grid.Result());
    grid.viewport()->repaint();
    const QPoint header = grid.Geometry().rowHeaderArea.topLeft() + QPoint(10, 5);
    QHelpEvent tip(QEvent::ToolTip, header, grid.viewport()->mapToGlobal(header));
    QApplication::sendEvent(grid.viewport(), &tip);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, header);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, header);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Region"));
    QVERIFY(!grid.ActiveFilterPopup());
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keySequence(&grid, QKeySequence::Copy);
    grid.MoveField("Country", TPivotArea::pvaColumn, 0);
    QCoreApplication::processEvents();
    QCOMPARE(reads, 0);
    QCOMPARE(changed.count(), 0);

    table = TGridTestTable();
    table.AddText("Region", {"West", "North"});
    table.AddText("Country", {"Ireland", "Ireland"});
    table.AddInt("Year", {2024, 2024});
    table.AddReal("Amount", {10, 20});
    table.AddInt("Quantity", {1, 2});
    fixture.Engine().SetSource(table.Source());
    grid.EndDataChange();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(fixture.RowHeaders(), (QStringList{"North", "West", "Grand Total"}));
    QCOMPARE(fixture.ColumnHeaders(), (QStringList{"Ireland", "2024"}));
    QCOMPARE(grid.CurrentCell().value(), (std::pair<std::size_t, std::size_t>(1, 0)));
}

// Without an engine the areas still take fields; a new engine shows them at once.
void TstPivotGridState::noEngine() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.SetEngine(nullptr);
    QVERIFY(!grid.HasEngine());
    QVERIFY(!grid.Result());
    grid.viewport()->repaint();
    grid.MoveField("Quantity", TPivotArea::pvaData, 1);
    QVERIFY(grid.Geometry().ButtonOfField(fixture.FieldIndex("Quantity")));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Region"));
    QVERIFY(!grid.ActiveFilterPopup());
    grid.SetEngine(&fixture.Engine());
    QCOMPARE(fixture.RowHeaders().size(), 8);
    QCOMPARE(grid.Result()->DataFieldCount(), std::size_t(2));
}

void TstPivotGridState::filterListsTheValuesTheRowsHold() {
    TGridTestTable table;
    table.AddText("Region", {"South", std::nullopt, "North", "South"});
    orv::pivot::TPivotSource source = table.Source();
    // A dictionary entry that no row uses any more, as after deletions.
    auto& column = source.columns[0];
    const auto entry = column.dictionaryEntry;
    column.dictionaryEntry = [entry](std::uint32_t code) -> std::string_view {
        return code == 2 ? std::string_view("Gone") : entry(code);
    };
    column.dictionarySize = 3;

    orv::pivot::TPivotEngine engine(source);
    orv::pivot::TPivotField field;
    field.columnName = "Region";
    auto labels = [&] {
        QStringList result;
        for (const auto& value : ListFieldValues(engine, field))
            result << value.label + (value.shown ? "" : " (hidden)");
        return result;
    };
    QCOMPARE(labels(), (QStringList{BlankValueLabel(), "North", "South"}));
    field.shownValues = std::vector<TPivotValue>{std::string("South"), std::monostate{}};
    QCOMPARE(labels(), (QStringList{BlankValueLabel(), "North (hidden)", "South"}));
    field.columnName = "Ghost";
    QVERIFY_THROWS_EXCEPTION(orv::pivot::TPivotError, ListFieldValues(engine, field));
}

QTEST_MAIN(TstPivotGridState)
#include "tst_PivotGridState.moc"

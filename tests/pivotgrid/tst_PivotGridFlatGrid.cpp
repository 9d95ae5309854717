// The flattened grid that exports and the clipboard write, against the grid's own layout: the
// same headers with the same spans, with every group expanded, while the grid on screen keeps
// its collapsed groups.

#include "GridTestFixture.h"
#include "pivot/TPivotFlatGrid.h"
#include "pivotgrid/TPivotGrid.h"

#include <QLocale>
#include <QTest>

using namespace orv::pivotgrid;
using namespace orv::pivotgrid::test;
using orv::pivot::TPivotDefinition;
using orv::pivot::TPivotFlatCell;
using orv::pivot::TPivotFlatGrid;
using TKind = orv::pivot::TPivotSummaryKind;

// Checks the flat grid built for export and the clipboard against the grid's own layout and hit
// tests, cell by cell, with the grid expanded to match.
class TstPivotGridFlatGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the default locale for every test function, so number and caption text does not depend
    // on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void matchesTheGridExpanded_data();
    void matchesTheGridExpanded();
};

// Three layouts: totals after or before their groups with Region and Country in rows, and Region
// over Year in the columns with Country in rows.
void TstPivotGridFlatGrid::matchesTheGridExpanded_data() {
    QTest::addColumn<bool>("near");
    QTest::addColumn<bool>("regionInColumns");
    QTest::newRow("rows, totals far") << false << false;
    QTest::newRow("rows, totals near") << true << false;
    QTest::newRow("region over years in columns") << false << true;
}

void TstPivotGridFlatGrid::matchesTheGridExpanded() {
    QFETCH(bool, near);
    QFETCH(bool, regionInColumns);
    TGridFixture fixture;
    if (regionInColumns)
        fixture.Arrange({"Country"}, {"Region", "Year"}, {"Amount", "Quantity"});
    else
        fixture.Arrange({"Region", "Country"}, {"Year"}, {"Amount", "Quantity"});
    TPivotGrid& grid = fixture.Grid();
    // The setup makes the headers include an Others item and custom totals, as the checks at the
    // end require. Region shows only its two custom totals (a sum formatted "0.0" and captioned
    // "Sum", and a max with empty format and caption). Country keeps its top value by Amount, with
    // the rest as Others. North is collapsed, so the flat grid's expansion has something to differ
    // in.
    grid.EditDefinition([&](TPivotDefinition& d) {
        d.options.totalsLocation = near ? orv::pivot::TPivotTotalsLocation::ptlNear
                                        : orv::pivot::TPivotTotalsLocation::ptlFar;
        auto& region = *d.FindField("Region");
        region.totalsDisplay = orv::pivot::TPivotTotalsDisplay::ptdCustomOnly;
        region.customTotals = {{TKind::pskSum, "0.0", "Sum"}, {TKind::pskMax, "", ""}};
        auto& country = *d.FindField("Country");
        country.sortBySummaryField = "Amount";
        country.sortOrder = orv::pivot::TPivotSortOrder::psoDescending;
        country.topValueCount = 1;
        country.showOthers = true;
        d.SetGroupExpanded("Region", {std::string("North")}, false);
    });
    // Snapshots of the grid as shown, to prove that flattening leaves the grid untouched.
    const TPivotDefinition shownDefinition = grid.Definition();
    const auto shownResult = grid.Result();

    // The flat grid comes from a result computed from the engine with every group expanded, not
    // from the grid's own result.
    const auto expanded = TPivotFlatGrid::ExpandedResult(fixture.Engine(), grid.Definition());
    const TPivotFlatGrid flat(*expanded);
    // Flattening changes nothing on screen.
    QVERIFY(grid.Definition() == shownDefinition);
    QCOMPARE(grid.Result(), shownResult);

    // Only after ExpandAll does the grid's layout match the flat grid. Before it, North was
    // collapsed on screen.
    grid.ExpandAll();
    grid.resize(2400, 800); // everything in view, for the hit tests
    const auto& geometry = grid.Geometry();
    const auto result = grid.Result();
    // The flat layout puts the row header columns first and then the cell columns; it puts the
    // header lines first and then one line per row item.
    QCOMPARE(flat.HeaderColumnCount(), geometry.RowLevelCount());
    QCOMPARE(flat.ColumnCount() - flat.HeaderColumnCount(), geometry.CellColumnCount());
    QCOMPARE(flat.LineCount() - flat.HeaderLineCount(), geometry.RowItemCount());
    const auto [firstRow, lastRow] = geometry.VisibleRows();
    const auto [firstColumn, lastColumn] = geometry.VisibleCellColumns();
    QVERIFY(firstRow == 0 && lastRow == geometry.RowItemCount()); // all in view
    QVERIFY(firstColumn == 0 && lastColumn == geometry.CellColumnCount());

    std::vector<TPivotFlatCell> line;
    // Each column item holds one cell per data field slot. With 2 slots, a header over items 1 and
    // 2 spans 4 flat columns, and flat column 3 lies at offset 3 - 1*2 = 1 inside it.
    const std::size_t slots = geometry.DataFieldSlots();
    const std::size_t headerColumns = flat.HeaderColumnCount();
    bool sawOthers = false, sawCustomTotal = false;
    for (int headerRow = 0; headerRow < geometry.ColumnLevelRows(); ++headerRow) {
        flat.Line(static_cast<std::size_t>(headerRow), line);
        for (std::size_t column = 0; column < geometry.CellColumnCount(); ++column) {
            const TPivotGridHit hit = grid.HitTest(fixture.ColumnHeaderPoint(column, headerRow));
            QVERIFY(hit.header);
            const auto& header = *hit.header;
            const TPivotFlatCell& cell = line[headerColumns + column];
            const QByteArray where = QByteArray::number(headerRow) + "/" +
                                     QByteArray::number(static_cast<qulonglong>(column));
            QVERIFY2(cell.kind == orv::pivot::TPivotFlatCellKind::pfcColumnHeader, where);
            QCOMPARE(cell.columnSpan, header.itemCount * slots);
            QCOMPARE(cell.columnOffset, column - header.firstItem * slots);
            QCOMPARE(cell.isTotal, header.isTotal);
            // A header carries its caption and level span (at least 1) only on the line of its own
            // level. On lower lines it covers, for example a total reaching down several levels,
            // the cell is empty and counts its line offset from that level.
            if (header.level == static_cast<std::size_t>(headerRow)) {
                QCOMPARE(QString::fromStdString(cell.text), QString::fromStdString(header.caption));
                QCOMPARE(cell.lineSpan, std::max<std::size_t>(1, header.levelSpan));
            } else {
                QVERIFY2(cell.text.empty(), where);
                QCOMPARE(cell.lineOffset, headerRow - header.level);
            }
            sawOthers = sawOthers || header.kind == orv::pivot::TPivotItemKind::pikOthers;
            sawCustomTotal =
                sawCustomTotal || header.kind == orv::pivot::TPivotItemKind::pikCustomTotal;
        }
    }
    // The data fields' captions over their values (the grid's data field row).
    flat.Line(flat.HeaderLineCount() - 1, line);
    for (std::size_t column = 0; column < geometry.CellColumnCount(); ++column)
        QCOMPARE(QString::fromStdString(line[headerColumns + column].text),
                 QString::fromStdString(result->DataField(column % slots).DisplayCaption()));

    // The body checks mirror the column headers with lines and columns swapped. A row header spans
    // itemCount lines and levelSpan columns.
    for (std::size_t row = 0; row < geometry.RowItemCount(); ++row) {
        flat.Line(flat.HeaderLineCount() + row, line);
        for (std::size_t level = 0; level < geometry.RowLevelCount(); ++level) {
            const TPivotGridHit hit = grid.HitTest(fixture.RowHeaderPoint(row, level));
            QVERIFY(hit.header);
            const auto& header = *hit.header;
            const TPivotFlatCell& cell = line[level];
            QCOMPARE(cell.lineSpan, header.itemCount);
            QCOMPARE(cell.lineOffset, row - header.firstItem);
            QCOMPARE(cell.isTotal, header.isTotal);
            if (header.level == level) {
                QCOMPARE(QString::fromStdString(cell.text), QString::fromStdString(header.caption));
                QCOMPARE(cell.columnSpan, std::max<std::size_t>(1, header.levelSpan));
            } else {
                QVERIFY(cell.text.empty());
                QCOMPARE(cell.columnOffset, level - header.level);
            }
            sawOthers = sawOthers || header.kind == orv::pivot::TPivotItemKind::pikOthers;
            sawCustomTotal =
                sawCustomTotal || header.kind == orv::pivot::TPivotItemKind::pikCustomTotal;
        }
        // column / slots is the column item and column % slots the data field, the same split the
        // flat grid's cells follow.
        for (std::size_t column = 0; column < geometry.CellColumnCount(); ++column) {
            const auto shown = result->Cell(row, column / slots, column % slots);
            const TPivotFlatCell& cell = line[headerColumns + column];
            QCOMPARE(QString::fromStdString(cell.text), QString::fromStdString(shown.text));
            QCOMPARE(cell.value, shown.value);
        }
    }
    // Both kinds must have appeared in some header; otherwise the setup above did not exercise
    // them.
    QVERIFY(sawOthers);
    QVERIFY(sawCustomTotal);
}

QTEST_MAIN(TstPivotGridFlatGrid)
#include "tst_PivotGridFlatGrid.moc"

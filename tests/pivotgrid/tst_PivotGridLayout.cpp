// Where the grid puts things, checked through its own hit-testing: header trees for totals
// far and near, several data fields, collapsed groups, the five element options, scrolling
// with frozen headers, the header style hook as drawn, and tool tips for elided texts.

#include "GridTestFixture.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <map>

using namespace orv::pivotgrid;
using namespace orv::pivotgrid::test;
using orv::pivot::TPivotArea;
using orv::pivot::TPivotDefinition;
using orv::pivot::TPivotOptions;

class TstPivotGridLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerTrees_data();
    void headerTrees();
    void headerCellsSpanTheirGroups();
    void elementOptions_data();
    void elementOptions();
    void widthsComeFromTheFields();
    void scrollingKeepsHeadersFrozen();
    void totalHeadersTakeTheStyleHook();
    void elidedTextsGetToolTips();
};

// Each data row gives the expected row headers as one string per row item, its captions from level
// 0 to level 1 joined by "|", and the column headers as one string per header line, that line's
// items joined by "|".
void TstPivotGridLayout::headerTrees_data() {
    QTest::addColumn<bool>("near");
    QTest::addColumn<QStringList>("columnsAndData"); // column fields, then "|", data fields
    QTest::addColumn<QStringList>("collapsed");      // row groups of Region collapsed
    QTest::addColumn<QStringList>("rowHeaders");
    QTest::addColumn<QStringList>("columnHeaders");

    // Totals far: each group's total follows its members. East, with one country, has no "East
    // Total" line in these expectations, and Grand Total comes last on both axes.
    QTest::newRow("totals far") << false << QStringList{"Year", "|", "Amount"} << QStringList{}
                                << QStringList{"East|Poland",
                                               "North|Norway",
                                               "North|Sweden",
                                               "North Total|North Total",
                                               "South|Italy",
                                               "South|Spain",
                                               "South Total|South Total",
                                               "Grand Total|Grand Total"}
                                << QStringList{"2023|2024|Grand Total"};
    // Totals near: every total comes before the members it sums, so Grand Total heads both axes
    // and "North Total" precedes Norway and Sweden.
    QTest::newRow("totals near") << true << QStringList{"Year", "|", "Amount"} << QStringList{}
                                 << QStringList{"Grand Total|Grand Total",
                                                "East|Poland",
                                                "North Total|North Total",
                                                "North|Norway",
                                                "North|Sweden",
                                                "South Total|South Total",
                                                "South|Italy",
                                                "South|Spain"}
                                 << QStringList{"Grand Total|2023|2024"};
    // A collapsed group fills both row levels with its own caption, "North|North", and its total
    // line is gone from the expected rows.
    QTest::newRow("collapsed group")
        << false << QStringList{"Year", "|", "Amount"} << QStringList{"North"}
        << QStringList{"East|Poland",
                       "North|North",
                       "South|Italy",
                       "South|Spain",
                       "South Total|South Total",
                       "Grand Total|Grand Total"}
        << QStringList{"2023|2024|Grand Total"};
    // Two data fields add a header line of their captions; every column item repeats.
    QTest::newRow("two data fields")
        << false << QStringList{"Year", "|", "Amount", "Quantity"} << QStringList{}
        << QStringList{"East|Poland",
                       "North|Norway",
                       "North|Sweden",
                       "North Total|North Total",
                       "South|Italy",
                       "South|Spain",
                       "South Total|South Total",
                       "Grand Total|Grand Total"}
        << QStringList{"2023|2023|2024|2024|Grand Total|Grand Total",
                       "Amount|Quantity|Amount|Quantity|Amount|Quantity"};
    // No column field: one grand total column, still with a header line.
    QTest::newRow("no column field") << false << QStringList{"|", "Amount"} << QStringList{}
                                     << QStringList{"East|Poland",
                                                    "North|Norway",
                                                    "North|Sweden",
                                                    "North Total|North Total",
                                                    "South|Italy",
                                                    "South|Spain",
                                                    "South Total|South Total",
                                                    "Grand Total|Grand Total"}
                                     << QStringList{"Grand Total"};
    // Totals of a column group span the header lines below their own.
    QTest::newRow("two column levels")
        << false << QStringList{"Region", "Year", "|", "Quantity"} << QStringList{}
        << QStringList{"Grand Total"}
        << QStringList{"East|North|North|North Total|South|South|South Total|Grand Total",
                       "2023|2023|2024|North Total|2023|2024|South Total|Grand Total"};
}

// Builds the grid from the data row's fields, applies the totals location, the widths and the
// collapsed groups in one definition edit, and then reads back both header trees.
void TstPivotGridLayout::headerTrees() {
    QFETCH(bool, near);
    QFETCH(QStringList, columnsAndData);
    QFETCH(QStringList, collapsed);
    QFETCH(QStringList, rowHeaders);
    QFETCH(QStringList, columnHeaders);

    TGridFixture fixture;
    std::vector<std::string> columns, data;
    bool inData = false;
    // Names before the "|" marker become column fields and names after it become data fields. For
    // example, {"Year", "|", "Amount", "Quantity"} gives columns {Year} and data {Amount,
    // Quantity}.
    for (const QString& name : columnsAndData) {
        if (name == "|")
            inData = true;
        else
            (inData ? data : columns).push_back(name.toStdString());
    }
    // When Region is a column field, the row area stays empty, which is why that data row expects
    // the single row header "Grand Total".
    const bool regionInColumns =
        std::find(columns.begin(), columns.end(), "Region") != columns.end();
    fixture.Arrange(regionInColumns ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Region", "Country"},
                    columns, data);
    fixture.Grid().EditDefinition([&](TPivotDefinition& d) {
        d.options.totalsLocation = near ? orv::pivot::TPivotTotalsLocation::ptlNear
                                        : orv::pivot::TPivotTotalsLocation::ptlFar;
        // Narrow data columns, so that every column is in view.
        d.FindField("Amount")->width = 60;
        // Quantity is narrowed too, so the same edit serves the rows that use it as a data field.
        d.FindField("Quantity")->width = 60;
        // Each name collapses the top-level Region group whose path is that single caption.
        for (const QString& group : collapsed)
            d.SetGroupExpanded("Region", {group.toStdString()}, false);
    });

    QCOMPARE(fixture.RowHeaders(), rowHeaders);
    QCOMPARE(fixture.ColumnHeaders(), columnHeaders);
}

// Collapses South, then checks that header rectangles cover their groups and that hit testing
// finds the right header, expand button and cell. The resulting rows are East, Norway, Sweden,
// North Total, South and Grand Total.
void TstPivotGridLayout::headerCellsSpanTheirGroups() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    fixture.Grid().EditDefinition(
        [](TPivotDefinition& d) { d.SetGroupExpanded("Region", {std::string("South")}, false); });
    const auto& geometry = fixture.Grid().Geometry();
    const int rowHeight = geometry.Metrics().rowHeight;

    // "North" is an expanded group over rows 1 and 2, one level wide, with a collapse button.
    const TPivotGridHit north = fixture.Grid().HitTest(fixture.RowHeaderPoint(2, 0));
    QVERIFY(north.header);
    QCOMPARE(QString::fromStdString(north.header->caption), QString("North"));
    QVERIFY(north.header->expandable && north.header->expanded);
    const QRect northRect = geometry.RowHeaderRect(*north.header);
    QCOMPARE(northRect.top(), geometry.RowTop(1));
    QCOMPARE(northRect.height(), 2 * rowHeight);
    QCOMPARE(northRect.width(), geometry.RowLevelWidth(0));

    // Its total spans both header columns; the collapsed "South" too, with an expand button.
    const TPivotGridHit total = fixture.Grid().HitTest(fixture.RowHeaderPoint(3, 1));
    QCOMPARE(QString::fromStdString(total.header->caption), QString("North Total"));
    QVERIFY(total.header->isTotal);
    QCOMPARE(geometry.RowHeaderRect(*total.header).width(),
             geometry.RowLevelWidth(0) + geometry.RowLevelWidth(1));
    // Row 4 is the collapsed South, which also spans both levels, so a hit at level 1 finds it.
    const TPivotGridHit south = fixture.Grid().HitTest(fixture.RowHeaderPoint(4, 1));
    QCOMPARE(QString::fromStdString(south.header->caption), QString("South"));
    QVERIFY(south.header->expandable && !south.header->expanded);
    // The button rectangle is derived from the part of South's header that is clipped to the row
    // header area, and not from the full rectangle.
    const QRect button = geometry.ExpandButtonRect(TPivotGridGeometry::VisiblePart(
        geometry.RowHeaderRect(*south.header), geometry.rowHeaderArea));
    QVERIFY(fixture.Grid().HitTest(button.center()).onExpandButton);
    // A point elsewhere in the same header is not on the button.
    QVERIFY(!fixture.Grid().HitTest(fixture.RowHeaderPoint(4, 1)).onExpandButton);

    // Cells line up with both trees.
    const TPivotGridHit cell = fixture.Grid().HitTest(fixture.CellPoint(2, 1));
    QCOMPARE(cell.region, TPivotGridRegion::pgrCell);
    QCOMPARE(cell.row, std::size_t(2));
    QCOMPARE(cell.column, std::size_t(1));
    QCOMPARE(geometry.CellRect(2, 1).top(), geometry.RowTop(2));
    // Column 1's cells start where the level-0 column header of item 1 starts. The hit result's
    // header is optional, so value() is used to unwrap it.
    QCOMPARE(geometry.CellRect(2, 1).left(),
             geometry
                 .ColumnHeaderRect(
                     fixture.Grid().HitTest(fixture.ColumnHeaderPoint(1, 0)).header.value())
                 .left());
}

// Each row names one option to switch off and lists the parts that should then disappear. Hiding
// filter fields also removes the separator.
void TstPivotGridLayout::elementOptions_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("gone"); // parts that disappear
    QTest::newRow("filter fields") << "showFilterFields" << QStringList{"filter", "separator"};
    QTest::newRow("filter separator") << "showFilterSeparator" << QStringList{"separator"};
    QTest::newRow("data fields") << "showDataFields" << QStringList{"data"};
    QTest::newRow("column fields") << "showColumnFields" << QStringList{"column"};
    QTest::newRow("row fields") << "showRowFields" << QStringList{"row"};
}

// Puts one field in each of the four field areas, so that all five parts have content before one
// option is cleared.
void TstPivotGridLayout::elementOptions() {
    QFETCH(QString, option);
    QFETCH(QStringList, gone);

    TGridFixture fixture;
    fixture.Arrange({"Region"}, {"Year"}, {"Amount"});
    fixture.Grid().MoveField("Country", TPivotArea::pvaFilter, 0);
    TPivotGrid& grid = fixture.Grid();
    const auto& geometry = grid.Geometry();
    // The rect member points into the grid's geometry, so after SetOptions the same pointer reads
    // the new layout.
    struct TPart {
        QString name;
        std::string field; // its button
        TPivotGridRegion region;
        const QRect* rect;
    };
    const std::vector<TPart> parts = {
        {"filter", "Country", TPivotGridRegion::pgrFilterArea, &geometry.filterArea},
        {"separator", "", TPivotGridRegion::pgrNone, &geometry.separator},
        {"data", "Amount", TPivotGridRegion::pgrDataFieldArea, &geometry.dataFieldArea},
        {"column", "Year", TPivotGridRegion::pgrColumnFieldArea, &geometry.columnFieldArea},
        {"row", "Region", TPivotGridRegion::pgrRowFieldArea, &geometry.rowFieldArea},
    };
    // Button points are taken before the option changes, so the same screen points can be
    // hit-tested afterwards.
    std::map<QString, QPoint> buttonPoints;
    for (const auto& part : parts) {
        QVERIFY2(!part.rect->isEmpty(), qPrintable(part.name));
        if (!part.field.empty()) {
            buttonPoints[part.name] = fixture.ButtonCaptionPoint(part.field);
            QCOMPARE(grid.HitTest(buttonPoints[part.name]).region, part.region);
        }
    }
    const QString northBefore =
        QString::fromStdString(grid.HitTest(fixture.RowHeaderPoint(1, 0)).header->caption);

    TPivotOptions options = grid.Options();
    // Maps each option name to a pointer to its bool member, so a data row's string picks the
    // switch to clear. Because at() is used, an unknown name throws.
    const std::map<QString, bool TPivotOptions::*> switches = {
        {"showFilterFields", &TPivotOptions::showFilterFields},
        {"showFilterSeparator", &TPivotOptions::showFilterSeparator},
        {"showDataFields", &TPivotOptions::showDataFields},
        {"showColumnFields", &TPivotOptions::showColumnFields},
        {"showRowFields", &TPivotOptions::showRowFields}};
    options.*switches.at(option) = false;
    grid.SetOptions(options);

    for (const auto& part : parts) {
        const bool isGone = gone.contains(part.name);
        // A part's rectangle is empty exactly when the data row lists it as gone.
        QCOMPARE(part.rect->isEmpty(), isGone);
        if (part.field.empty())
            continue;
        // A field's button exists exactly when its part is still shown.
        QCOMPARE(geometry.ButtonOfField(fixture.FieldIndex(part.field)) == nullptr, isGone);
        if (isGone)
            QVERIFY(grid.HitTest(buttonPoints[part.name]).region != part.region);
    }
    // The parts below close up, and the trees keep their contents.
    QCOMPARE(geometry.filterArea.isEmpty() && geometry.separator.isEmpty(),
             option == "showFilterFields");
    if (option == "showFilterFields")
        QCOMPARE(geometry.dataFieldArea.top(), 0);
    QCOMPARE(QString::fromStdString(grid.HitTest(fixture.RowHeaderPoint(1, 0)).header->caption),
             northBefore);
}

// Row header width is the sum of the row fields' widths, and each cell column takes its data
// field's width.
void TstPivotGridLayout::widthsComeFromTheFields() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    fixture.Grid().EditDefinition([](TPivotDefinition& d) {
        d.FindField("Region")->width = 150;
        d.FindField("Country")->width = 70;
        d.FindField("Amount")->width = 90;
    });
    const auto& geometry = fixture.Grid().Geometry();
    // Region 150 plus Country 70 gives 220.
    QCOMPARE(geometry.rowHeaderArea.width(), 220);
    QCOMPARE(geometry.cellArea.left(), 220);
    // Column 2 starts after two 90-pixel columns: 220 + 180 = 400.
    QCOMPARE(geometry.CellRect(0, 2).left(), 220 + 2 * 90);
    // Country's button starts at 151, one pixel past Region's 150-pixel width.
    QCOMPARE(fixture.Grid().FieldButtonRect("Country").left(), 151);
    // Just left of the second cell column's left edge lies the first's.
    QCOMPARE(fixture.Grid().HitTest(QPoint(220 + 89, geometry.RowTop(0) + 2)).column,
             std::size_t(0));
    QCOMPARE(fixture.Grid().HitTest(QPoint(220 + 90, geometry.RowTop(0) + 2)).column,
             std::size_t(1));
}

// Shrinks the grid so that both scroll bars are needed, scrolls to the far end and back, and
// checks that the header trees follow the cells while the field areas stay where they were.
void TstPivotGridLayout::scrollingKeepsHeadersFrozen() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    const auto& geometry = grid.Geometry();
    // Room for three rows and two cell columns.
    grid.resize(geometry.rowHeaderArea.width() + 2 * 100 + grid.verticalScrollBar()->width() + 4,
                geometry.cellArea.top() + 3 * geometry.Metrics().rowHeight +
                    grid.horizontalScrollBar()->height() + 4);
    // Lets the resize reach the layout before the geometry is read.
    QCoreApplication::processEvents();
    const QStringList columnsBefore = fixture.ColumnHeaders();
    const QRect rowFieldsBefore = geometry.rowFieldArea;

    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    // At full scroll, the row headers end at Grand Total and the last column item on every header
    // line is Grand Total.
    QCOMPARE(fixture.RowHeaders().last(), QString("Grand Total|Grand Total"));
    QCOMPARE(fixture.ColumnHeaders().last().split('|').last(), QString("Grand Total"));
    // Field areas do not move when scrolling.
    QCOMPARE(geometry.rowFieldArea, rowFieldsBefore);

    // The first fully visible row is the one the hit test finds just inside the cells.
    const auto [first, last] = geometry.VisibleRows();
    // The visible row range is half-open: at full scroll, its end equals the row count.
    QCOMPARE(last, geometry.RowItemCount());
    // One pixel inside the cell area's top-left corner gives the first visible row and the first
    // visible cell column.
    const TPivotGridHit topLeft = grid.HitTest(geometry.cellArea.topLeft() + QPoint(1, 1));
    QCOMPARE(topLeft.row, first);
    QCOMPARE(topLeft.column, geometry.VisibleCellColumns().first);

    grid.verticalScrollBar()->setValue(0);
    grid.horizontalScrollBar()->setValue(0);
    QCOMPARE(fixture.ColumnHeaders(), columnsBefore);
    QCOMPARE(fixture.RowHeaders().first(), QString("East|Poland"));
}

// The hook receives the axis, the header cell and a style to fill in. It records every caption it
// is asked about, and for totals it sets blue, bold text.
void TstPivotGridLayout::totalHeadersTakeTheStyleHook() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    QStringList asked, totals;
    grid.SetHeaderStyleHook([&](orv::pivot::TPivotAxisKind,
                                const orv::pivot::TPivotHeaderCell& cell,
                                TPivotGridCellStyle& style) {
        asked << QString::fromStdString(cell.caption);
        if (!cell.isTotal)
            return;
        totals << QString::fromStdString(cell.caption);
        style.textColor = QColor(Qt::blue);
        QFont bold = grid.font();
        bold.setBold(true);
        style.font = bold;
    });
    // Grabbing the viewport paints it, which is what calls the hook.
    const QImage image = grid.viewport()->grab().toImage();
    // The hook can be asked about the same header more than once, so duplicates are dropped and
    // the list sorted before comparison.
    totals.removeDuplicates();
    totals.sort();
    QCOMPARE(totals, (QStringList{"Grand Total", "North Total", "South Total"}));
    QVERIFY(asked.contains("North") && asked.contains("Sweden") && asked.contains("2023"));

    // What is drawn follows the hook: blue text in a total's header, none in a group's.
    auto hasBlue = [&](const QRect& rect) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor pixel =
                    image.pixelColor(x * image.width() / grid.viewport()->width(),
                                     y * image.height() / grid.viewport()->height());
                if (pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100)
                    return true;
            }
        return false;
    };
    const auto& geometry = grid.Geometry();
    // Finds the header at a row and level by hit testing, then asks the geometry for its full
    // rectangle.
    auto headerRect = [&](std::size_t row, std::size_t level) {
        return geometry.RowHeaderRect(
            grid.HitTest(fixture.RowHeaderPoint(row, level)).header.value());
    };
    QVERIFY(hasBlue(headerRect(3, 0)));  // North Total
    QVERIFY(!hasBlue(headerRect(1, 1))); // Norway
    // Row 3's cell shows a total's value, but the hook styles only headers, so no blue appears
    // there.
    QVERIFY(!hasBlue(geometry.CellRect(3, 0)));
}

// Narrows Country to 30 pixels and gives it a long caption, so that both the country names and the
// field button's caption are elided.
void TstPivotGridLayout::elidedTextsGetToolTips() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.EditDefinition([](TPivotDefinition& d) {
        d.FindField("Country")->width = 30;
        d.FindField("Country")->caption = "Country of the sale, as written on the invoice";
    });
    // The grid takes the event only when it shows a tip.
    auto toolTipAt = [&](QPoint point) {
        QHelpEvent event(QEvent::ToolTip, point, grid.viewport()->mapToGlobal(point));
        QApplication::sendEvent(grid.viewport(), &event);
        return event.isAccepted() ? QToolTip::text() : QString();
    };
    // Row 2 at level 1 is Sweden, which does not fit in 30 pixels, so its full text becomes the
    // tip.
    QCOMPARE(toolTipAt(fixture.RowHeaderPoint(2, 1)), QString("Sweden"));
    QCOMPARE(toolTipAt(fixture.RowHeaderPoint(2, 0)), QString()); // "North" fits
    QCOMPARE(toolTipAt(fixture.ButtonCaptionPoint("Country")),
             QString("Country of the sale, as written on the invoice"));
    QCOMPARE(toolTipAt(fixture.CellPoint(0, 0)), QString()); // "60.00" fits
    // Closes the tip left open by the earlier events.
    QToolTip::hideText();
}

QTEST_MAIN(TstPivotGridLayout)
#include "tst_PivotGridLayout.moc"

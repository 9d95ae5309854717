// The user's hand on the grid, with simulated mouse events: dragging fields between the
// areas, the header trees and the field list window; the field-moved notification (only
// for the user's moves); sorting by a click; resizing by the right edge; the value filter
// popup; expanding and collapsing groups; the context-menu hook.

#include "GridTestFixture.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotFilterPopup.h"
#include "pivotgrid/TPivotGrid.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace orv::pivotgrid;
using namespace orv::pivotgrid::test;
using orv::pivot::TPivotArea;
using orv::pivot::TPivotDefinition;
using orv::pivot::TPivotSortOrder;

namespace {

// Where dragField drops the field; the switch in dragField turns each value into a point in the
// grid's viewport.
enum class TTarget {
    FilterArea,
    RowAreaStart,
    RowAreaEnd,
    ColumnAreaEnd,
    DataAreaEnd,
    ColumnHeaderBottom,
    RowHeaderRight,
    FieldList,
    Outside,
    OwnButton,
};

// Position of a field after a drag: its area and place there, or hidden.
struct TPlace {
    // False when the field is hidden; area and index then carry no place.
    bool visible;
    TPivotArea area;
    // Position among the area's fields in AreaFields order, or -1 when hidden.
    int index;
};

// Looks the field up by its column name and, when it is visible, finds its address in its area's
// field list. The const_cast only reaches Grid() to read the definition.
TPlace PlaceOf(const TGridFixture& fixture, const std::string& column) {
    const auto& field = fixture.Field(column);
    if (!field.visible)
        return {false, field.area, -1};
    const auto list = const_cast<TGridFixture&>(fixture).Grid().Definition().AreaFields(field.area);
    const auto at = std::find(list.begin(), list.end(), &field) - list.begin();
    return {true, field.area, static_cast<int>(at)};
}

// The names are indexed by TPivotArea's numeric value, so their order must follow that enum. The
// result, such as "row 0" or "hidden", is compared with the data table's expected column.
QString Describe(const TPlace& place) {
    static const char* const names[] = {"column", "row", "filter", "data"};
    if (!place.visible)
        return "hidden";
    return QString("%1 %2").arg(names[static_cast<int>(place.area)]).arg(place.index);
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry the enum.
Q_DECLARE_METATYPE(TTarget)

class TstPivotGridInteraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dragField_data();
    void dragField();
    void movesByCodeAreNotReported();
    void escapeCancelsADrag();
    void clickReversesSortOrder();
    void rightEdgeResizes_data();
    void rightEdgeResizes();
    void filterPopupNarrowsTheResult();
    void filterPopupSearchAndCancel();
    void expandAndCollapse();
    void contextMenuHook();
    void headerContextMenuNamesTheField_data();
    void headerContextMenuNamesTheField();
};

// "reported" says whether FieldPosChanged fires once. For drops that leave the field where it was
// (list to list, outside the grid, onto its own button) it must not fire. Moving Region to the end
// of the two-field row area puts it at row 1.
void TstPivotGridInteraction::dragField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fromFieldList");
    QTest::addColumn<TTarget>("target");
    QTest::addColumn<QString>("expected"); // Describe() of the field's place afterwards
    QTest::addColumn<bool>("reported");

    // Standard arrangement: rows Region, Country; columns Year; data Amount; Quantity hidden.
    QTest::newRow("list to data area")
        << "Quantity" << true << TTarget::DataAreaEnd << "data 1" << true;
    QTest::newRow("list to filter area")
        << "Quantity" << true << TTarget::FilterArea << "filter 0" << true;
    QTest::newRow("list to column header")
        << "Quantity" << true << TTarget::ColumnHeaderBottom << "column 1" << true;
    QTest::newRow("list to list") << "Quantity" << true << TTarget::FieldList << "hidden" << false;
    QTest::newRow("rows to columns")
        << "Country" << false << TTarget::ColumnAreaEnd << "column 1" << true;
    QTest::newRow("reorder rows") << "Country" << false << TTarget::RowAreaStart << "row 0" << true;
    QTest::newRow("columns to list") << "Year" << false << TTarget::FieldList << "hidden" << true;
    QTest::newRow("data to row header")
        << "Amount" << false << TTarget::RowHeaderRight << "row 2" << true;
    QTest::newRow("rows to row end") << "Region" << false << TTarget::RowAreaEnd << "row 1" << true;
    QTest::newRow("dropped outside") << "Region" << false << TTarget::Outside << "row 0" << false;
    QTest::newRow("dropped on itself")
        << "Region" << false << TTarget::OwnButton << "row 0" << false;
}

void TstPivotGridInteraction::dragField() {
    QFETCH(QString, field);
    QFETCH(bool, fromFieldList);
    QFETCH(TTarget, target);
    QFETCH(QString, expected);
    QFETCH(bool, reported);

    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    const auto& geometry = grid.Geometry();
    QWidget* viewport = grid.viewport();
    QWidget* listViewport = grid.FieldListWindow()->List()->viewport();
    const std::string column = field.toStdString();
    // The spy starts before the drag, so only the drag's own notifications are counted.
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);

    QPoint start =
        fromFieldList ? fixture.FieldListPoint(column) : fixture.ButtonCaptionPoint(column);
    // The target is in the grid viewport's coordinates; the field list target is the list
    // viewport's center mapped into it.
    QPoint to; // in the grid's viewport
    switch (target) {
    case TTarget::FilterArea:
        to = QPoint(geometry.filterArea.right() - 10, geometry.filterArea.center().y());
        break;
    case TTarget::RowAreaStart:
        to = QPoint(geometry.rowFieldArea.left() + 3, geometry.rowFieldArea.center().y());
        break;
    case TTarget::RowAreaEnd:
        to = QPoint(geometry.rowFieldArea.right() - 3, geometry.rowFieldArea.center().y());
        break;
    case TTarget::ColumnAreaEnd:
        to = QPoint(geometry.columnFieldArea.right() - 10, geometry.columnFieldArea.center().y());
        break;
    case TTarget::DataAreaEnd:
        to = QPoint(geometry.dataFieldArea.right() - 3, geometry.dataFieldArea.center().y());
        break;
    case TTarget::ColumnHeaderBottom:
        to = QPoint(geometry.columnHeaderArea.center().x(), geometry.columnHeaderArea.bottom() - 2);
        break;
    case TTarget::RowHeaderRight:
        to = QPoint(geometry.rowHeaderArea.right() - 5, geometry.rowHeaderArea.top() + 5);
        break;
    case TTarget::FieldList:
        to = MapBetween(listViewport, listViewport->rect().center(), viewport);
        break;
    case TTarget::Outside:
        // Far above and left of the viewport, on no drop area.
        to = QPoint(-400, -400);
        break;
    case TTarget::OwnButton:
        // Just past the start drag distance, so a drag begins but ends over the field's own
        // button.
        to = start + QPoint(QApplication::startDragDistance() + 4, 0);
        break;
    }
    // DragMouse takes both points in the given widget's coordinates. A drag from the field list
    // therefore maps the target into the list's viewport.
    if (fromFieldList)
        DragMouse(listViewport, start, MapBetween(viewport, to, listViewport));
    else
        DragMouse(viewport, start, to);

    // After any drop, the checks cover the field's place, one notification carrying the field name
    // or none, no drag left running and no override cursor left set.
    QCOMPARE(Describe(PlaceOf(fixture, column)), expected);
    QCOMPARE(moved.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(moved.first().first().toString(), field);
    QVERIFY(!grid.IsDraggingField());
    QVERIFY(!QApplication::overrideCursor());
    // The field list follows: a field is listed exactly when it is hidden.
    QCOMPARE(grid.FieldListWindow()->FieldItemRect(column).isEmpty(), expected != "hidden");
}

// The spy is attached before ArrangeStandard, so the arranging counts too. None of these calls by
// code may emit FieldPosChanged.
void TstPivotGridInteraction::movesByCodeAreNotReported() {
    TGridFixture fixture;
    TPivotGrid& grid = fixture.Grid();
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);
    fixture.ArrangeStandard();
    grid.MoveField("Quantity", TPivotArea::pvaData, 0);
    grid.HideField("Year");
    grid.SetDefinition(grid.Definition());
    grid.ExpandAll();
    grid.ResetFields();
    QCOMPARE(moved.count(), 0);
    // The field list still shows an item for Year, so it followed the code's changes without any
    // notification.
    QVERIFY(!grid.FieldListWindow()->FieldItemRect("Year").isEmpty());
}

// The two moves, to the midpoint and then to the filter area, start the drag and hover the target.
// Escape ends the drag before the release, so the release moves nothing and Country stays at row 1
// unreported.
void TstPivotGridInteraction::escapeCancelsADrag() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);
    const QPoint start = fixture.ButtonCaptionPoint("Country");
    const QPoint to(grid.Geometry().filterArea.right() - 10,
                    grid.Geometry().filterArea.center().y());
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(grid.viewport(), (start + to) / 2);
    QTest::mouseMove(grid.viewport(), to);
    QVERIFY(grid.IsDraggingField());
    QTest::keyClick(&grid, Qt::Key_Escape);
    QVERIFY(!grid.IsDraggingField());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(Describe(PlaceOf(fixture, "Country")), QString("row 1"));
    QCOMPARE(moved.count(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

void TstPivotGridInteraction::clickReversesSortOrder() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    fixture.Grid().MoveField("Quantity", TPivotArea::pvaFilter, 0);
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.ButtonCaptionPoint("Region"));
    QCOMPARE(fixture.Field("Region").sortOrder, TPivotSortOrder::psoDescending);
    // Descending regions put South first, starting with Italy.
    QCOMPARE(fixture.RowHeaders().first(), QString("South|Italy"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.ButtonCaptionPoint("Year"));
    // One click on Year reverses the years; Grand Total stays last.
    QCOMPARE(fixture.ColumnHeaders(), QStringList{"2024|2023|Grand Total"});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.ButtonCaptionPoint("Region"));
    QCOMPARE(fixture.Field("Region").sortOrder, TPivotSortOrder::psoAscending);

    // Data and filter fields have no sort order to reverse.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.ButtonCaptionPoint("Amount"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.ButtonCaptionPoint("Quantity"));
    QCOMPARE(fixture.Field("Amount").sortOrder, TPivotSortOrder::psoAscending);
    QCOMPARE(fixture.Field("Quantity").sortOrder, TPivotSortOrder::psoAscending);
    QCOMPARE(moved.count(), 0);
}

// Three resize edges: a row field's button, a row header column's right edge, and a data column
// header's right edge.
void TstPivotGridInteraction::rightEdgeResizes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("onButton"); // the row field's button, or the data column's header
    QTest::newRow("row field button") << "Region" << true;
    QTest::newRow("row header column") << "Country" << false;
    QTest::newRow("data column header") << "Amount" << false;
}

// The width must grow by exactly the drag distance and stop at the metrics' minimum, without a
// move notification.
void TstPivotGridInteraction::rightEdgeResizes() {
    QFETCH(QString, field);
    QFETCH(bool, onButton);
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    const auto& geometry = grid.Geometry();
    const std::string column = field.toStdString();
    const int before = fixture.Field(column).width;

    QPoint edge;
    if (onButton) {
        const QRect button = grid.FieldButtonRect(column);
        // One pixel past the button's right edge, where the hit test reports the resize edge.
        edge = QPoint(button.right() + 1, button.center().y());
    } else if (column == "Country") {
        // Two pixels inside the right edge of row level 1, on the first row's header.
        edge = QPoint(geometry.RowLevelLeft(1) + geometry.RowLevelWidth(1) - 2,
                      geometry.RowTop(0) + 5);
    } else {
        // The data column's header sits one row height above the first cell; the edge is one pixel
        // inside its right side.
        const QRect header = geometry.CellRect(0, 0).translated(0, -geometry.Metrics().rowHeight);
        edge = QPoint(header.right() - 1, header.center().y());
    }
    // The edge must be recognised and tied to this field's index before dragging, or the drag
    // would test something else.
    QVERIFY(grid.HitTest(edge).onResizeEdge);
    QCOMPARE(grid.HitTest(edge).resizeField, fixture.FieldIndex(column));
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);
    DragMouse(grid.viewport(), edge, edge + QPoint(37, 0));
    QCOMPARE(fixture.Field(column).width, before + 37);
    QCOMPARE(moved.count(), 0);
    // For Amount, the second cell column shifts right by the added 37. For a row field, the row
    // header area is two levels that start at 100 pixels each, one of them widened.
    if (column == "Amount")
        QCOMPARE(geometry.CellRect(0, 1).left(), geometry.cellArea.left() + before + 37);
    else
        QCOMPARE(geometry.rowHeaderArea.width(), 2 * 100 + 37);
    // Far to the left, the width stops at the minimum.
    DragMouse(grid.viewport(), edge + QPoint(37, 0), QPoint(0, edge.y()));
    QCOMPARE(fixture.Field(column).width, geometry.Metrics().minimumWidth);
}

// Clicking Region's filter mark opens the popup with the three regions, all checked, North at row
// 1. Unchecking North and pressing OK closes the popup, drops North's rows and leaves a two-value
// filter. This costs exactly one ResultChanged and no move notification.
void TstPivotGridInteraction::filterPopupNarrowsTheResult() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);
    QSignalSpy changed(&grid, &TPivotGrid::ResultChanged);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Region"));
    TPivotFilterPopup* popup = grid.ActiveFilterPopup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    auto& model = popup->Model();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(1).data().toString(), QString("North"));
    QCOMPARE(model.index(1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    QVERIFY(model.setData(model.index(1), Qt::Unchecked, Qt::CheckStateRole));
    QTest::mouseClick(popup->OkButton(), Qt::LeftButton);

    QVERIFY(!grid.ActiveFilterPopup());
    QCOMPARE(fixture.RowHeaders(),
             (QStringList{"East|Poland", "South|Italy", "South|Spain", "South Total|South Total",
                          "Grand Total|Grand Total"}));
    const auto& shown = fixture.Field("Region").shownValues;
    QVERIFY(shown);
    QCOMPARE(shown->size(), std::size_t(2));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(changed.count(), 1);

    // Opened again, the list shows the filter; checking everything removes it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Region"));
    popup = grid.ActiveFilterPopup();
    QVERIFY(popup);
    QCOMPARE(popup->Model().index(1).data(Qt::CheckStateRole).value<Qt::CheckState>(),
             Qt::Unchecked);
    // Select All and then Return accept a list with every value checked, which clears the filter
    // instead of storing all values.
    QTest::mouseClick(popup->SelectAllButton(), Qt::LeftButton);
    QTest::keyClick(popup, Qt::Key_Return);
    QVERIFY(!fixture.Field("Region").shownValues);
    QCOMPARE(fixture.RowHeaders().size(), 8);
}

// The search "ED" leaves only Sweden, so Select None unchecks Sweden alone. Once the search is
// cleared, 4 of 5 are still checked, and Cancel discards even that.
void TstPivotGridInteraction::filterPopupSearchAndCancel() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.MoveField("Quantity", TPivotArea::pvaFilter, 0);

    // The search narrows the list; "Select None" then acts on the listed values only.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Country"));
    TPivotFilterPopup* popup = grid.ActiveFilterPopup();
    QVERIFY(popup);
    QTest::keyClicks(popup->SearchBox(), "ED");
    QCOMPARE(popup->Model().rowCount(), 1);
    QCOMPARE(popup->Model().index(0).data().toString(), QString("Sweden"));
    QTest::mouseClick(popup->SelectNoneButton(), Qt::LeftButton);
    popup->SearchBox()->clear();
    QCOMPARE(popup->Model().rowCount(), 5);
    QCOMPARE(popup->Model().CheckedCount(), std::size_t(4));
    // Cancel leaves everything as it was.
    QTest::mouseClick(popup->CancelButton(), Qt::LeftButton);
    QVERIFY(!fixture.Field("Country").shownValues);

    // A filter-area field filters too; its values are listed as headers show them, not in
    // the number format of its figures.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, fixture.FilterMarkPoint("Quantity"));
    popup = grid.ActiveFilterPopup();
    QVERIFY(popup);
    QStringList labels;
    for (int row = 0; row < popup->Model().rowCount(); ++row)
        labels << popup->Model().index(row).data().toString();
    QCOMPARE(labels, (QStringList{"1", "2", "3", "5", "6"}));
    // Unchecks every value, then checks only row 2, the value 3.
    popup->Model().SetVisibleChecked(false);
    popup->Model().setData(popup->Model().index(2), Qt::Checked, Qt::CheckStateRole); // 3
    QTest::mouseClick(popup->OkButton(), Qt::LeftButton);
    // Quantity 3: Sweden 2023 and Poland.
    QCOMPARE(fixture.RowHeaders(),
             (QStringList{"East|Poland", "North|Sweden", "Grand Total|Grand Total"}));
}

// Region over Country in rows with Quantity as data; groups toggle by double-click, by the expand
// button and by the context actions, with no move notifications.
void TstPivotGridInteraction::expandAndCollapse() {
    TGridFixture fixture;
    fixture.Arrange({"Region", "Country"}, {"Year"}, {"Quantity"});
    TPivotGrid& grid = fixture.Grid();
    QWidget* viewport = grid.viewport();
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);

    // Double-clicking a group's header collapses it, and again expands it.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(1, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(1, 0));
    QCOMPARE(fixture.RowHeaders().mid(0, 3),
             (QStringList{"East|Poland", "North|North", "South|Italy"}));
    // Level 1 of the collapsed North line is still North's header, so the second double-click
    // expands it again.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(1, 1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(1, 1));
    QCOMPARE(
        fixture.RowHeaders().mid(0, 4),
        (QStringList{"East|Poland", "North|Norway", "North|Sweden", "North Total|North Total"}));

    // The small button does it with one click; a leaf's header does nothing.
    const auto& geometry = grid.Geometry();
    // Finds the header under the point, clips its rectangle to the visible row header area, and
    // returns the center of its expand button. value() throws if nothing was hit.
    auto buttonOf = [&](std::size_t row, std::size_t level) {
        const auto header = grid.HitTest(fixture.RowHeaderPoint(row, level)).header.value();
        return geometry
            .ExpandButtonRect(TPivotGridGeometry::VisiblePart(geometry.RowHeaderRect(header),
                                                              geometry.rowHeaderArea))
            .center();
    };
    // Row 4 is South, after East|Poland and North's three lines.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, buttonOf(4, 0)); // South
    QCOMPARE(fixture.RowHeaders().mid(4), (QStringList{"South|South", "Grand Total|Grand Total"}));
    // Poland is a leaf, so double-clicking it changes nothing and 6 lines remain.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(0, 1)); // Poland
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(0, 1));
    QCOMPARE(fixture.RowHeaders().size(), 6);

    // The context actions act on every group.
    grid.CollapseAllAction()->trigger();
    QCOMPARE(fixture.RowHeaders(),
             (QStringList{"East|East", "North|North", "South|South", "Grand Total|Grand Total"}));
    grid.ExpandAllAction()->trigger();
    QCOMPARE(fixture.RowHeaders().size(), 8);

    // Column groups work the same way.
    fixture.Grid().HideField("Country");
    fixture.Grid().MoveField("Region", TPivotArea::pvaColumn, 0);
    fixture.Grid().EditDefinition([](TPivotDefinition& d) { d.FindField("Quantity")->width = 50; });
    QCOMPARE(fixture.ColumnHeaders().first(),
             QString("East|North|North|North Total|South|South|South Total|Grand Total"));
    // Column 2 at level 0 is North over its second year, after East and North's first year.
    // Collapsing North makes it a single column, shown as North on both header lines.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, fixture.ColumnHeaderPoint(2, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, fixture.ColumnHeaderPoint(2, 0));
    QCOMPARE(fixture.ColumnHeaders(),
             (QStringList{"East|North|South|South|South Total|Grand Total",
                          "2023|North|2023|2024|South Total|Grand Total"}));
    QCOMPARE(moved.count(), 0);
}

// With CustomContextMenu, a context menu event sent to the viewport must emit
// customContextMenuRequested with the viewport position. The hit test can then take that position
// as it is.
void TstPivotGridInteraction::contextMenuHook() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy requested(&grid, &QWidget::customContextMenuRequested);
    const QPoint point = fixture.RowHeaderPoint(2, 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid.viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid.viewport(), &event);
    QCOMPARE(requested.count(), 1);
    const QPoint at = requested.first().first().toPoint();
    // The position is the viewport's, so that the application can ask what was hit.
    QCOMPARE(at, point);
    QCOMPARE(grid.HitTest(at).region, TPivotGridRegion::pgrRowHeader);
}

// "field" is the name HeaderContextMenuRequested must carry. The empty filter area still counts as
// a header with an empty name, while "<cells>" expects only the ordinary hook.
void TstPivotGridInteraction::headerContextMenuNamesTheField_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("field"); // "<cells>": not a header, the ordinary hook
    QTest::newRow("row header, outer level") << "row header 0"
                                             << "Region";
    QTest::newRow("row header, inner level") << "row header 1"
                                             << "Country";
    QTest::newRow("column header") << "column header"
                                   << "Year";
    QTest::newRow("data field button") << "button Amount"
                                       << "Amount";
    QTest::newRow("column field button") << "button Year"
                                         << "Year";
    QTest::newRow("row field button") << "button Country"
                                      << "Country";
    QTest::newRow("empty filter area") << "filter area"
                                       << "";
    QTest::newRow("cell") << "cell"
                          << "<cells>";
}

void TstPivotGridInteraction::headerContextMenuNamesTheField() {
    QFETCH(QString, where);
    QFETCH(QString, field);
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy cells(&grid, &QWidget::customContextMenuRequested);
    QSignalSpy headers(&grid, &TPivotGrid::HeaderContextMenuRequested);

    QPoint point;
    // The row header level is the last character of "where", and mid(7) strips the "button "
    // prefix to leave the field name.
    if (where.startsWith("row header"))
        point = fixture.RowHeaderPoint(0, where.back().digitValue());
    else if (where == "column header")
        point = fixture.ColumnHeaderPoint(0, 0);
    else if (where.startsWith("button"))
        point = fixture.ButtonCaptionPoint(where.mid(7).toStdString());
    else if (where == "filter area")
        point = QPoint(grid.Geometry().filterArea.right() - 10,
                       grid.Geometry().filterArea.center().y());
    else
        point = fixture.CellPoint(1, 0);
    const QPoint global = grid.viewport()->mapToGlobal(point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, global);
    QApplication::sendEvent(grid.viewport(), &event);

    // No popup may open; the application decides what to show.
    QVERIFY(!QApplication::activePopupWidget()); // no menu of the grid's own
    if (field == "<cells>") {
        QCOMPARE(headers.count(), 0);
        QCOMPARE(cells.count(), 1);
        return;
    }
    QCOMPARE(cells.count(), 0);
    QCOMPARE(headers.count(), 1);
    QCOMPARE(headers.first().at(0).toString(), field);
    // The header signal carries the field name and the global position, unlike the ordinary hook,
    // which reports viewport coordinates.
    QCOMPARE(headers.first().at(1).toPoint(), global);
}

QTEST_MAIN(TstPivotGridInteraction)
#include "tst_PivotGridInteraction.moc"

// Column widths that follow what the grid shows: a field entering an area takes the width of
// its widest value, a double-click on a header's edge fits the column, and a number in a
// column made too narrow is drawn as marks, never cut. Checked on the texts the grid paints.

#include "GridTestFixture.h"
#include "PaintedText.h"
#include "pivotgrid/TPivotFieldListWindow.h"
#include "pivotgrid/TPivotGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace orv::pivotgrid;
using namespace orv::pivotgrid::test;
using orv::pivot::TPivotArea;
using orv::pivot::TPivotDefinition;

namespace {

// The sales table with amounts in the billions and a long country name.
TGridTestTable WideTable() {
    TGridTestTable table;
    table.AddText("Region", {"North", "North", "South", "South", "East"});
    table.AddText("Country", {"Sweden", "Bosnia and Herzegovina", "Spain", "Spain", "Poland"});
    table.AddInt("Year", {2023, 2024, 2023, 2024, 2023});
    table.AddReal("Amount", {908908216.37, 1200000000.5, 300.25, 7, 4123456789.99});
    table.AddInt("Quantity", {3, 5, 1, 6, 2});
    return table;
}

bool IsMarks(const QString& text) {
    return !text.isEmpty() && text.count('#') == text.size();
}

bool IsElided(const QString& text) {
    return text.contains(QChar(0x2026));
}

// The texts painted inside `area` of the viewport (by where their baseline starts).
QStringList TextsIn(const std::vector<TPaintedText>& texts, const QRect& area) {
    QStringList result;
    for (const TPaintedText& painted : texts)
        if (area.contains(painted.at.toPoint() + QPoint(1, -2)))
            result << painted.text;
    return result;
}

// Everything painted in the areas shows its whole text.
void VerifyNothingCut(TPivotGrid& grid, const std::vector<QRect>& areas) {
    const auto texts = PaintedTexts(grid.viewport());
    for (const QRect& area : areas)
        for (const QString& text : TextsIn(texts, area)) {
            QVERIFY2(!IsElided(text), qPrintable(text));
            QVERIFY2(!IsMarks(text), qPrintable(text));
        }
}

// ... in the header trees and cells.
void VerifyNothingCut(TPivotGrid& grid) {
    const auto& geometry = grid.Geometry();
    VerifyNothingCut(grid, {geometry.cellArea, geometry.rowHeaderArea, geometry.columnHeaderArea,
                            geometry.rowFieldArea});
}

// The part of the row headers that a row field's level takes.
QRect RowLevelColumn(TGridFixture& fixture, const std::string& column) {
    const auto& geometry = fixture.Grid().Geometry();
    std::size_t level = 0;
    while (geometry.RowLevelField(level) != fixture.FieldIndex(column))
        ++level;
    return QRect(geometry.RowLevelLeft(level), geometry.rowHeaderArea.top(),
                 geometry.RowLevelWidth(level), geometry.rowHeaderArea.height());
}

QString ToolTipAt(TPivotGrid& grid, QPoint point) {
    QHelpEvent event(QEvent::ToolTip, point, grid.viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid.viewport(), &event);
    return event.isAccepted() ? QToolTip::text() : QString();
}

// A point on the right edge of a field's column: the row field's button, its row header
// column, or the data column's header.
enum class TEdge { egRowButton, egRowColumn, egDataHeader };

QPoint EdgePoint(TGridFixture& fixture, const std::string& column, TEdge edge) {
    const auto& geometry = fixture.Grid().Geometry();
    switch (edge) {
    case TEdge::egRowButton: {
        const QRect button = fixture.Grid().FieldButtonRect(column);
        return QPoint(button.right() + 1, button.center().y());
    }
    case TEdge::egRowColumn:
        return QPoint(RowLevelColumn(fixture, column).right() - 1, geometry.RowTop(0) + 5);
    case TEdge::egDataHeader: {
        const QRect header = geometry.CellRect(0, 0).translated(0, -geometry.Metrics().rowHeight);
        return QPoint(header.right() - 1, header.center().y());
    }
    }
    return {};
}

void DoubleClick(QWidget* widget, QPoint point) {
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

} // namespace

Q_DECLARE_METATYPE(TPivotArea)
Q_DECLARE_METATYPE(TEdge)

class TstPivotGridWidths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enteringFieldTakesItsWidestValue_data();
    void enteringFieldTakesItsWidestValue();
    void layoutWidthsAreKept();
    void narrowedNumbersShowMarks();
    void doubleClickOnAnEdgeFits_data();
    void doubleClickOnAnEdgeFits();
};

void TstPivotGridWidths::enteringFieldTakesItsWidestValue_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<TPivotArea>("area");
    QTest::addColumn<QStringList>("data"); // data fields before the drag
    QTest::addColumn<QString>("fitted");   // the field whose width changes
    QTest::addColumn<bool>("grows");
    // Rows hold Region; the dragged field comes from the field list.
    QTest::newRow("data field") << "Amount" << TPivotArea::pvaData << QStringList{} << "Amount"
                                << true;
    QTest::newRow("row field") << "Country" << TPivotArea::pvaRow << QStringList{"Quantity"}
                               << "Country" << true;
    QTest::newRow("column field without data fields")
        << "Country" << TPivotArea::pvaColumn << QStringList{} << "Country" << true;
    // Its values head the data field's columns, which grow to show them and the numbers.
    QTest::newRow("column field above a data field")
        << "Country" << TPivotArea::pvaColumn << QStringList{"Amount"} << "Amount" << true;
    QTest::newRow("short values") << "Quantity" << TPivotArea::pvaData << QStringList{}
                                  << "Quantity" << false;
}

void TstPivotGridWidths::enteringFieldTakesItsWidestValue() {
    QFETCH(QString, field);
    QFETCH(TPivotArea, area);
    QFETCH(QStringList, data);
    QFETCH(QString, fitted);
    QFETCH(bool, grows);
    TGridFixture fixture;
    fixture.ReplaceTable(WideTable());
    std::vector<std::string> dataFields;
    for (const QString& name : data)
        dataFields.push_back(name.toStdString());
    fixture.Arrange({"Region"}, {}, dataFields);
    TPivotGrid& grid = fixture.Grid();
    const std::string column = field.toStdString();
    const std::string fittedColumn = fitted.toStdString();
    const int before = fixture.Field(fittedColumn).width;
    QSignalSpy definitionChanged(&grid, &TPivotGrid::DefinitionChanged);

    const auto& geometry = grid.Geometry();
    QRect target = area == TPivotArea::pvaData  ? geometry.dataFieldArea
                   : area == TPivotArea::pvaRow ? geometry.rowFieldArea
                                                : geometry.columnFieldArea;
    QWidget* list = grid.FieldListWindow()->List()->viewport();
    DragMouse(list, fixture.FieldListPoint(column),
              MapBetween(grid.viewport(), QPoint(target.right() - 4, target.center().y()), list));
    QCOMPARE(fixture.Field(column).area, area);
    QVERIFY(fixture.Field(column).visible);

    const int width = fixture.Field(fittedColumn).width;
    QCOMPARE(width > before, grows);
    QVERIFY(definitionChanged.count() >= 1);
    VerifyNothingCut(grid);
    // Not wider than its widest text needs.
    const std::vector<QRect> shown =
        area == TPivotArea::pvaRow
            ? std::vector<QRect>{RowLevelColumn(fixture, column)}
            : std::vector<QRect>{geometry.cellArea, geometry.columnHeaderArea};
    int widest = 0;
    const auto texts = PaintedTexts(grid.viewport());
    for (const QRect& part : shown)
        for (const QString& text : TextsIn(texts, part))
            widest = std::max(widest, grid.fontMetrics().horizontalAdvance(text));
    const auto& metrics = geometry.Metrics();
    QVERIFY2(width <= std::max(metrics.minimumWidth, widest + 3 * metrics.textPadding +
                                                         metrics.expandButtonSize + 2 +
                                                         2 * metrics.markWidth),
             qPrintable(QString("%1 for %2").arg(width).arg(widest)));
}

// A layout's widths are the user's: fields placed by a definition keep them.
void TstPivotGridWidths::layoutWidthsAreKept() {
    TGridFixture fixture;
    fixture.ReplaceTable(WideTable());
    TPivotGrid& grid = fixture.Grid();
    TPivotDefinition layout = grid.Definition();
    layout.MoveField("Country", TPivotArea::pvaRow, 0);
    layout.MoveField("Amount", TPivotArea::pvaData, 0);
    layout.FindField("Country")->width = 33;
    layout.FindField("Amount")->width = 44;
    grid.SetDefinition(layout);
    QCOMPARE(fixture.Field("Country").width, 33);
    QCOMPARE(fixture.Field("Amount").width, 44);
    // Moved by code, a field is fitted like a dragged one.
    grid.MoveField("Quantity", TPivotArea::pvaData, 1);
    QVERIFY(fixture.Field("Quantity").width < 100);
    QCOMPARE(fixture.Field("Amount").width, 44);
}

void TstPivotGridWidths::narrowedNumbersShowMarks() {
    TGridFixture fixture;
    fixture.ReplaceTable(WideTable());
    fixture.Arrange({"Region"}, {}, {});
    TPivotGrid& grid = fixture.Grid();
    grid.MoveField("Amount", TPivotArea::pvaData, 0);
    const int fitted = fixture.Field("Amount").width;
    VerifyNothingCut(grid);
    const auto& geometry = grid.Geometry();
    // Rows: East, North, South, Grand Total.
    const QString east = QString::fromStdString(grid.Result()->Cell(0, 0, 0).text);
    const QString south = QString::fromStdString(grid.Result()->Cell(2, 0, 0).text);
    QCOMPARE(south, QString("307.25"));

    // The user narrows the column by its header's edge.
    const QPoint edge = EdgePoint(fixture, "Amount", TEdge::egDataHeader);
    DragMouse(grid.viewport(), edge, edge - QPoint(45, 0));
    QCOMPARE(fixture.Field("Amount").width, fitted - 45);
    const auto texts = PaintedTexts(grid.viewport());
    QStringList cells;
    for (std::size_t row = 0; row < 4; ++row) {
        const QStringList inCell = TextsIn(texts, geometry.CellRect(row, 0));
        QCOMPARE(inCell.size(), 1);
        cells << inCell.first();
        QVERIFY2(!IsElided(inCell.first()), qPrintable(inCell.first()));
    }
    QVERIFY2(IsMarks(cells[0]), qPrintable(cells[0]));
    QVERIFY(IsMarks(cells[1]));
    QCOMPARE(cells[2], south);
    QVERIFY(IsMarks(cells[3]));
    // The marks fill the cell as far as they go.
    const int room = geometry.CellColumnWidth(0) - 2 * geometry.Metrics().textPadding;
    QCOMPARE(cells[0].size(), room / grid.fontMetrics().horizontalAdvance('#'));
    QCOMPARE(ToolTipAt(grid, fixture.CellPoint(0, 0)), east);
    QToolTip::hideText();

    // A double-click on the same edge fits the column again.
    DoubleClick(grid.viewport(), EdgePoint(fixture, "Amount", TEdge::egDataHeader));
    QCOMPARE(fixture.Field("Amount").width, fitted);
    VerifyNothingCut(grid);
}

void TstPivotGridWidths::doubleClickOnAnEdgeFits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<TEdge>("edge");
    QTest::addColumn<bool>("grows");
    QTest::newRow("row field button, short values") << "Region" << TEdge::egRowButton << false;
    QTest::newRow("row header column, a long value") << "Country" << TEdge::egRowColumn << true;
    QTest::newRow("data column header, big numbers") << "Amount" << TEdge::egDataHeader << true;
}

void TstPivotGridWidths::doubleClickOnAnEdgeFits() {
    QFETCH(QString, field);
    QFETCH(TEdge, edge);
    QFETCH(bool, grows);
    TGridFixture fixture;
    fixture.ReplaceTable(WideTable());
    fixture.Arrange({"Region", "Country"}, {}, {"Amount"});
    TPivotGrid& grid = fixture.Grid();
    const std::string column = field.toStdString();
    if (edge != TEdge::egRowButton)
        grid.EditDefinition(
            [&](TPivotDefinition& d) { d.FindField(column)->caption.assign(1, 'C'); });
    const QPoint point = EdgePoint(fixture, column, edge);
    QCOMPARE(grid.HitTest(point).resizeField, fixture.FieldIndex(column));
    QSignalSpy moved(&grid, &TPivotGrid::FieldPosChanged);

    DoubleClick(grid.viewport(), point);
    const int fitted = fixture.Field(column).width;
    QCOMPARE(fitted > 100, grows);
    QCOMPARE(moved.count(), 0);
    // The other columns are left alone.
    for (const char* other : {"Region", "Country", "Amount"})
        if (other != column)
            QCOMPARE(fixture.Field(other).width, 100);
    VerifyNothingCut(grid, {edge == TEdge::egDataHeader ? grid.Geometry().cellArea
                                                        : RowLevelColumn(fixture, column)});
    if (edge == TEdge::egRowButton)
        QCOMPARE(TextsIn(PaintedTexts(grid.viewport()), grid.FieldButtonRect(column)),
                 QStringList{field});

    // From any width, the same fit.
    const QPoint after = EdgePoint(fixture, column, edge);
    DragMouse(grid.viewport(), after, after + QPoint(60, 0));
    QCOMPARE(fixture.Field(column).width, fitted + 60);
    DoubleClick(grid.viewport(), after + QPoint(60, 0));
    QCOMPARE(fixture.Field(column).width, fitted);
}

QTEST_MAIN(TstPivotGridWidths)
#include "tst_PivotGridWidths.moc"

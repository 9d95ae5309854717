// Selecting cells with the keyboard and the mouse, and what Ctrl+C puts on the clipboard.

#include "GridTestFixture.h"
#include "pivot/PivotGridText.h"
#include "pivotgrid/TPivotGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <map>

using namespace orv::pivotgrid;
using namespace orv::pivotgrid::test;
using orv::pivot::TPivotDefinition;

namespace {

// "Shift+Ctrl+End" and the like, separated by spaces, sent to the grid one after another.
void PressKeys(QWidget* widget, const QString& keys) {
    // Maps the key names the tests use to Qt keys. Because at() is used, an unlisted name throws.
    static const std::map<QString, Qt::Key> names = {
        {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},         {"Left", Qt::Key_Left},
        {"Right", Qt::Key_Right},   {"Home", Qt::Key_Home},         {"End", Qt::Key_End},
        {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown}, {"Plus", Qt::Key_Plus},
        {"Minus", Qt::Key_Minus}};
    // Each space-separated chord is split on '+'. Every part before the last adds a modifier:
    // "Shift" adds Shift and any other word adds Control. So "Shift+Ctrl+End" sends End with Shift
    // and Control.
    for (const QString& chord : keys.split(' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers modifiers;
        const QStringList parts = chord.split('+');
        for (int i = 0; i + 1 < parts.size(); ++i)
            modifiers |= parts[i] == "Shift" ? Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(widget, names.at(parts.last()), modifiers);
    }
}

// Joins each line's cells with tabs and ends every line, the last included, with a newline, giving
// the same form as the grid's copied text.
QString Tabbed(const orv::pivot::TPivotGridText& grid) {
    QString text;
    for (const auto& line : grid.lines) {
        QStringList cells;
        for (const auto& cell : line)
            cells << QString::fromStdString(cell);
        text += cells.join('\t') + '\n';
    }
    return text;
}

} // namespace

using TCell = std::pair<std::size_t, std::size_t>;
// Registers the range type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(TPivotCellRange)

class TstPivotGridSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void keyboard_data();
    void keyboard();
    void mouseSelectsCellsAndHeaders();
    void copyWritesTheSelectionWithItsHeaders();
    void copyWinsOverTheWindowsShortcut();
    void copyInAMainWindow_data();
    void copyInAMainWindow();
    void copyOfEverythingMatchesTheTextLayout_data();
    void copyOfEverythingMatchesTheTextLayout();
    void currentCellIsDescribed_data();
    void currentCellIsDescribed();
    void numbersFollowTheLocale();
    void keysExpandAndCollapseTheCurrentGroup();
};

// Fixes the default locale, so that expected numbers read like "1,425.00".
void TstPivotGridSelection::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TstPivotGridSelection::keyboard_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<TPivotCellRange>("selection"); // top, left, bottom, right
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("currentColumn");

    // The standard arrangement: 8 rows, 3 cell columns; every case starts at the first cell.
    QTest::newRow("arrows") << "Down Down Right" << TPivotCellRange{2, 1, 2, 1} << 2 << 1;
    // Up and Left at (0, 0) change nothing, and only two of the four Rights move, stopping at
    // column 2.
    QTest::newRow("stops at the edges")
        << "Up Left Right Right Right Right" << TPivotCellRange{0, 2, 0, 2} << 0 << 2;
    QTest::newRow("shift extends")
        << "Shift+Down Shift+Right" << TPivotCellRange{0, 0, 1, 1} << 1 << 1;
    // After two Shift+Downs, a plain Right moves from row 2 and drops the extended range to that
    // single cell.
    QTest::newRow("moving again drops the extent")
        << "Shift+Down Shift+Down Right" << TPivotCellRange{2, 1, 2, 1} << 2 << 1;
    QTest::newRow("end of row") << "Down End" << TPivotCellRange{1, 2, 1, 2} << 1 << 2;
    // End moves to column 2, then Shift+Home extends back to column 0 while the current cell
    // returns to column 0.
    QTest::newRow("start of row") << "End Shift+Home" << TPivotCellRange{0, 0, 0, 2} << 0 << 0;
    QTest::newRow("last cell") << "Ctrl+End" << TPivotCellRange{7, 2, 7, 2} << 7 << 2;
    QTest::newRow("everything") << "Shift+Ctrl+End" << TPivotCellRange{0, 0, 7, 2} << 7 << 2;
    QTest::newRow("back to the first")
        << "Ctrl+End Ctrl+Home" << TPivotCellRange{0, 0, 0, 0} << 0 << 0;
    // With three rows to a page, PageDown from row 0 lands on row 3.
    QTest::newRow("page down") << "PageDown" << TPivotCellRange{3, 0, 3, 0} << 3 << 0;
    // Shift+PageDown extends to row 6, then Shift+PageUp brings the current cell back to row 3,
    // where the range is just that one cell.
    QTest::newRow("page down and up")
        << "PageDown Shift+PageDown Shift+PageUp" << TPivotCellRange{3, 0, 3, 0} << 3 << 0;
}

void TstPivotGridSelection::keyboard() {
    QFETCH(QString, keys);
    QFETCH(TPivotCellRange, selection);
    QFETCH(int, currentRow);
    QFETCH(int, currentColumn);

    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    // Three rows to a page.
    const int rowHeight = grid.Geometry().Metrics().rowHeight;
    // Gives the row area three and a half rows, so integer division counts three whole rows. For
    // example, a 20-pixel row gives 70 / 20 = 3.
    grid.resize(grid.width(), grid.Geometry().cellArea.top() + 3 * rowHeight + rowHeight / 2);
    QCoreApplication::processEvents();
    QCOMPARE(grid.Geometry().rowHeaderArea.height() / grid.Geometry().Metrics().rowHeight, 3);
    grid.SetCurrentCell(0, 0);
    PressKeys(&grid, keys);

    QCOMPARE(grid.Selection().value(), selection);
    QCOMPARE(grid.CurrentCell().value(),
             TCell(static_cast<std::size_t>(currentRow), static_cast<std::size_t>(currentColumn)));
    // The current cell is always in view.
    const QRect current = grid.Geometry().CellRect(grid.CurrentCell()->first, 0);
    QVERIFY(current.top() >= grid.Geometry().rowHeaderArea.top());
    QVERIFY(current.bottom() <= grid.Geometry().rowHeaderArea.bottom());
}

void TstPivotGridSelection::mouseSelectsCellsAndHeaders() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    QWidget* viewport = grid.viewport();

    // A drag from (4, 2) up to (2, 1) is normalised to top 2, left 1, bottom 4, right 2.
    DragMouse(viewport, fixture.CellPoint(4, 2), fixture.CellPoint(2, 1));
    QCOMPARE(grid.Selection().value(), (TPivotCellRange{2, 1, 4, 2}));
    // Shift+click extends from the drag's start cell (4, 2) to (6, 0), giving rows 4 to 6 and
    // columns 0 to 2.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, fixture.CellPoint(6, 0));
    QCOMPARE(grid.Selection().value(), (TPivotCellRange{4, 0, 6, 2}));

    // A header selects the cells it stands for: a group its rows, a column all its rows.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, fixture.RowHeaderPoint(2, 0)); // North
    // Clicking North selects its rows, 1 and 2, across all three cell columns.
    QCOMPARE(grid.Selection().value(), (TPivotCellRange{1, 0, 2, 2}));
    // Shift+click on North Total, at row 3, extends the header selection down to that row.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, fixture.RowHeaderPoint(3, 0));
    QCOMPARE(grid.Selection().value(), (TPivotCellRange{1, 0, 3, 2}));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, fixture.ColumnHeaderPoint(1, 0)); // 2024
    // The 2024 column header selects column 1 in all eight rows.
    QCOMPARE(grid.Selection().value(), (TPivotCellRange{0, 1, 7, 1}));
}

void TstPivotGridSelection::copyWritesTheSelectionWithItsHeaders() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    // From (1, 0), the keys select rows 1 and 2 in columns 0 and 1, which are Norway and Sweden
    // for 2023 and 2024.
    grid.SetCurrentCell(1, 0);
    PressKeys(&grid, "Shift+Down Shift+Right");
    QApplication::clipboard()->clear();
    QTest::keySequence(&grid, QKeySequence::Copy);
    // The copied text starts with the column header lines, then a line of field captions with one
    // data caption per column, then one line per row. Norway's empty 2024 cell leaves nothing
    // after its tab.
    QCOMPARE(QApplication::clipboard()->text(), QString("\t\t2023\t2024\n"
                                                        "Region\tCountry\tAmount\tAmount\n"
                                                        "North\tNorway\t50.00\t\n"
                                                        "North\tSweden\t100.50\t200.00\n"));

    // Totals: the caption once, in the first header column; columns with their own header.
    grid.SelectCells({5, 2, 6, 2});
    QCOMPARE(grid.SelectionText(), QString("\t\tGrand Total\n"
                                           "Region\tCountry\tAmount\n"
                                           "South\tSpain\t1,425.00\n"
                                           "South Total\t\t1,505.00\n"));
}

// An action on the grid shares Ctrl+C. With no selection the action runs; with a selection, the
// grid copies and the action does not run again.
void TstPivotGridSelection::copyWinsOverTheWindowsShortcut() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    // The main window's Connect command has the same shortcut.
    QAction connect("Connect", &grid);
    connect.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    grid.addAction(&connect);
    QSignalSpy triggered(&connect, &QAction::triggered);
    // Qt delivers shortcuts only to an active window, so the test waits for activation before
    // pressing keys.
    grid.activateWindow();
    grid.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&grid));

    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier); // nothing selected yet
    // With nothing selected, the key falls through to the action.
    QCOMPARE(triggered.count(), 1);
    grid.SelectCells({0, 0, 0, 0});
    QApplication::clipboard()->clear();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // The count is still 1, so the second press went to the copy, as the clipboard shows.
    QCOMPARE(triggered.count(), 1);
    QVERIFY(QApplication::clipboard()->text().endsWith("East\tPoland\t60.00\n"));
}

void TstPivotGridSelection::copyInAMainWindow_data() {
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("focusOnGrid");
    QTest::addColumn<bool>("copied"); // otherwise the window's command runs
    QTest::newRow("grid focused, nothing selected") << false << true << false;
    QTest::newRow("grid focused, cells selected") << true << true << true;
    QTest::newRow("cells selected, focus elsewhere") << true << false << false;
}

// The main window binds Ctrl+C to Connect; the grid copies exactly while it has the focus and
// a selection.
void TstPivotGridSelection::copyInAMainWindow() {
    // Builds a real main window with the grid, a second focusable button and a menu action on
    // Ctrl+C, then presses Ctrl+C on whichever widget has the focus.
    QFETCH(bool, select);
    QFETCH(bool, focusOnGrid);
    QFETCH(bool, copied);
    TGridTestTable table = SalesTable();
    orv::pivot::TPivotEngine engine(table.Source());
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* grid = new TPivotGrid(central);
    auto* other = new QPushButton("Other", central);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(grid);
    layout->addWidget(other);
    window.setCentralWidget(central);
    QAction* connect = window.menuBar()->addMenu("Cube")->addAction("&Connect");
    connect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    QSignalSpy triggered(connect, &QAction::triggered);
    grid->SetEngine(&engine);
    grid->ResetFields();
    grid->MoveField("Region", orv::pivot::TPivotArea::pvaRow, 0);
    grid->MoveField("Amount", orv::pivot::TPivotArea::pvaData, 0);
    window.resize(900, 500);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (select)
        grid->SelectCells({0, 0, 1, 0});
    QWidget* focus = focusOnGrid ? static_cast<QWidget*>(grid) : other;
    focus->setFocus();
    // Checks that focus really moved, so the key goes where the data row says.
    QCOMPARE(QApplication::focusWidget(), focus);
    // A known clipboard text shows afterwards whether anything was copied.
    QApplication::clipboard()->setText("before");

    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(triggered.count(), copied ? 0 : 1);
    // When the grid copies, the clipboard holds exactly its selection text; otherwise the
    // clipboard is unchanged.
    QCOMPARE(QApplication::clipboard()->text(), copied ? grid->SelectionText() : "before");
    grid->SetEngine(nullptr);
}

void TstPivotGridSelection::copyOfEverythingMatchesTheTextLayout_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("data");
    QTest::addColumn<bool>("near");
    QTest::newRow("standard") << QStringList{"Region", "Country"} << QStringList{"Year"}
                              << QStringList{"Amount"} << false;
    QTest::newRow("near, two data fields")
        << QStringList{"Region", "Country"} << QStringList{"Year"}
        << QStringList{"Amount", "Quantity"} << true;
    QTest::newRow("column tree, no row field")
        << QStringList{} << QStringList{"Region", "Year"} << QStringList{"Quantity"} << false;
}

// After Select All, the copied text must match the shared text layout of the whole result, turned
// into tab-separated lines.
void TstPivotGridSelection::copyOfEverythingMatchesTheTextLayout() {
    QFETCH(QStringList, rows);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, data);
    QFETCH(bool, near);
    auto names = [](const QStringList& list) {
        std::vector<std::string> result;
        for (const QString& name : list)
            result.push_back(name.toStdString());
        return result;
    };
    TGridFixture fixture;
    fixture.Arrange(names(rows), names(columns), names(data));
    TPivotGrid& grid = fixture.Grid();
    grid.EditDefinition([&](TPivotDefinition& d) {
        d.options.totalsLocation = near ? orv::pivot::TPivotTotalsLocation::ptlNear
                                        : orv::pivot::TPivotTotalsLocation::ptlFar;
    });
    QTest::keySequence(&grid, QKeySequence::SelectAll);
    QCOMPARE(grid.SelectionText(), Tabbed(orv::pivot::MakePivotGridText(*grid.Result(), false)));
}

// A description gives the row captions joined by ", ", then "; ", the column captions, ", ", the
// data field and ": " followed by the value, or "no value" for an empty cell.
void TstPivotGridSelection::currentCellIsDescribed_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("description");
    QTest::newRow("value") << 2 << 1 << "North, Sweden; 2024, Amount: 200.00";
    QTest::newRow("total") << 3 << 2 << "North Total; Grand Total, Amount: 350.50";
    QTest::newRow("empty cell") << 0 << 1 << "East, Poland; 2024, Amount: no value";
}

// Read without a mouse: what an assistive tool is told about the current cell.
void TstPivotGridSelection::currentCellIsDescribed() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, description);
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.SetCurrentCell(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
    QCOMPARE(grid.CurrentCellDescription(), description);
    QCOMPARE(grid.accessibleDescription(), description);
}

void TstPivotGridSelection::numbersFollowTheLocale() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TGridFixture fixture;
        fixture.ArrangeStandard();
        fixture.Grid().SelectCells({5, 1, 5, 1});
        QCOMPARE(fixture.Grid().SelectionText().split('\n').at(2),
                 QString("South\tSpain\t1.125,00"));
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Minus on Sweden collapses North, and the current cell moves to North's single row, index 1,
// keeping column 1. The 8 rows become 6 (East, North, Italy, Spain, South Total, Grand Total).
void TstPivotGridSelection::keysExpandAndCollapseTheCurrentGroup() {
    TGridFixture fixture;
    fixture.ArrangeStandard();
    TPivotGrid& grid = fixture.Grid();
    grid.SetCurrentCell(2, 1); // North, Sweden
    PressKeys(&grid, "Minus");
    QCOMPARE(fixture.RowHeaders().at(1), QString("North|North"));
    QCOMPARE(grid.CurrentCell().value(), TCell(1, 1));
    // North is already collapsed and Region is the top level, so a second Minus leaves the 6 rows
    // as they are.
    PressKeys(&grid, "Minus"); // nothing above to collapse
    QCOMPARE(fixture.RowHeaders().size(), 6);
    // Plus expands North again. The current cell stays at (1, 1), which is now Norway's row.
    PressKeys(&grid, "Plus");
    QCOMPARE(fixture.RowHeaders().at(2), QString("North|Sweden"));
    QCOMPARE(grid.CurrentCell().value(), TCell(1, 1));
    // On a total line, Minus collapses the group it totals.
    grid.SetCurrentCell(6, 0);
    PressKeys(&grid, "Minus");
    QCOMPARE(fixture.RowHeaders().mid(4), (QStringList{"South|South", "Grand Total|Grand Total"}));
    QCOMPARE(grid.CurrentCell().value(), TCell(4, 0));
}

QTEST_MAIN(TstPivotGridSelection)
#include "tst_PivotGridSelection.moc"

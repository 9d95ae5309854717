// The builder component with its selection and sorting panels, driven like a user: clicks,
// double-clicks, typing, drags and answers to its questions.
#include "CanvasTestFixture.h"
#include "querybuilder/EQBParserError.h"
#include "querybuilder/ui/TInterBaseQueryBuilder.h"
#include "querybuilder/ui/TQBCriterionPanel.h"
#include "querybuilder/ui/TQBCriterionRow.h"
#include "querybuilder/ui/TQBMemoEx.h"
#include "querybuilder/ui/TQBOrderPanel.h"
#include "querybuilder/ui/TQBSelectGrid.h"
#include "querybuilder/ui/TQBSelectPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cctype>
#include <memory>

using namespace orv::qb;
using namespace orv::qb::ui;
using orv::qb::ui::test::TModalAnswer;
using enum orv::memtable::TmtbFieldType;

namespace {

// OneLine collapses each whitespace run to one blank and trims both ends, so expectations compare
// words: "SELECT \n  A.ID\nFROM\n A\n" becomes "SELECT A.ID FROM A". Each test gets a fresh
// TInterBaseQueryBuilder from init, fed a two-table schema through OnGetTableFields. Tests load
// SQL with SetSQL, act through real Qt clicks, drags and keys, then compare the regenerated SQL,
// grid rows, sort lists and canvas check marks. Helpers turn cells and list items into viewport
// points. RecordGridEvents and TModalAnswer capture what the grid reports and what dialogs ask.
std::string OneLine(const std::string& sql) {
    std::string line;
    for (const char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace

// One QtTest object: each private slot is a test, a _data slot supplies rows for the test of the
// same name, and init and cleanup run around every test.
class tst_QBBuilder : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init for each test, so no panel, window or parser state carries over from one
    // test to the next.
    std::unique_ptr<TInterBaseQueryBuilder> FBuilder;
    // The only tables any test can read, four fields each; other names get no fields.
    std::map<std::string, TQBFieldSource> FSchema{
        {"A", {{"ID", ftInteger}, {"NAME", ftString}, {"B_ID", ftInteger}, {"AMOUNT", ftFloat}}},
        {"B", {{"ID", ftInteger}, {"A_ID", ftInteger}, {"TITLE", ftString}, {"PRICE", ftFloat}}}};
    // Lines written by RecordGridEvents, one per grid event, in the form
    // "Name(source,aggregate,alias,flag)".
    QStringList FEvents;

    TInterBaseQueryBuilder& Builder() { return *FBuilder; }
    TQBSelectGrid& Grid() { return Builder().SelectGrid(); }
    TQBOrderPanel& Order() { return Builder().OrderPanel(); }
    std::string Sql() { return OneLine(Builder().GetSQL()); }
    QString QSql() { return QString::fromStdString(Sql()); }

    // SetSQL rebuilds canvas, model and panels from the text, and can throw, which
    // raisedErrorsLeaveNothingHalfBuilt relies on.
    void Load(const std::string& sql) { Builder().SetSQL(sql); }
    // Clicks the tab whose caption matches, as a user would, and checks it became current. A
    // failing check returns from this helper only, with the failure recorded.
    void ShowTab(const QString& caption) {
        QTabWidget& tabs = Builder().PageCtrl();
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabText(i) == caption) {
                QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {},
                                  tabs.tabBar()->tabRect(i).center());
                QCOMPARE(tabs.currentIndex(), i);
                return;
            }
        QFAIL("no such tab");
    }
    // The grid's data rows as "name|aggregate|source".
    QStringList GridRows() {
        // Stops before NewRow, the empty row kept for new entries, so that row is never listed.
        QStringList rows;
        for (int r = 0; r < Grid().NewRow(); ++r)
            rows << QString::fromStdString(Grid().Cell(r, 0) + "|" + Grid().Cell(r, 1) + "|" +
                                           Grid().Cell(r, 2));
        return rows;
    }
    QPoint CellPoint(int row, int column) {
        // Centre of the cell's visual rectangle in the viewport's coordinates, where QTest clicks
        // on the viewport land.
        return Grid().visualRect(Grid().model()->index(row, column)).center();
    }
    // Opens the editor of a cell (double-click, or Enter on the current cell), replaces its
    // text and closes it with key (Enter commits, Escape does not).
    void EditCell(int row, int column, const QString& text, bool byEnter = false,
                  Qt::Key key = Qt::Key_Return) {
        // The first click makes the cell current, so Enter opens that cell's editor.
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellPoint(row, column));
        if (byEnter)
            QTest::keyClick(Grid().viewport(), Qt::Key_Return);
        else
            QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellPoint(row, column));
        // The open editor takes focus; for a combo box the text goes to its line edit.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            editor = combo->lineEdit();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        // Ctrl+A then Delete empties the editor, so the new text replaces the old value instead of
        // adding to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, key);
        // The grid closes an editor through its event queue.
        QCoreApplication::processEvents();
    }
    // Records the grid's events before the builder handles them.
    void RecordGridEvents() {
        FEvents.clear();
        // Each handler already set is copied into inner and called after the event is recorded, so
        // the builder still reacts. Calling RecordGridEvents twice wraps the wrapper and records
        // each event twice. The tests call it after Load and ShowTab, once the builder's handlers
        // are in place.
        auto wrap = [this](auto& event, const char* name) {
            auto inner = event;
            event = [this, inner, name](const std::string& source, const std::string& aggregate,
                                        const std::string& alias, bool flag) {
                FEvents << QString("%1(%2,%3,%4,%5)")
                               .arg(name, QString::fromStdString(source),
                                    QString::fromStdString(aggregate),
                                    QString::fromStdString(alias), flag ? "true" : "false");
                inner(source, aggregate, alias, flag);
            };
        };
        wrap(Grid().OnFieldAdded, "Added");
        wrap(Grid().OnFieldRemoved, "Removed");
        wrap(Grid().OnFieldDeleted, "Deleted");
    }
    QStringList SortedRows() {
        QStringList rows;
        QTreeWidget& sorted = Order().SortedList();
        for (int i = 0; i < sorted.topLevelItemCount(); ++i)
            rows << sorted.topLevelItem(i)->text(0) + " " + sorted.topLevelItem(i)->text(1);
        return rows;
    }
    QStringList AvailableRows() {
        QStringList rows;
        for (int i = 0; i < Order().AvailableList().count(); ++i)
            rows << Order().AvailableList().item(i)->text();
        return rows;
    }
    void SelectSorted(int row) {
        QTreeWidget& sorted = Order().SortedList();
        // Clicks the item's centre, selecting it as a user would, so the panel updates its
        // buttons.
        QTest::mouseClick(sorted.viewport(), Qt::LeftButton, {},
                          sorted.visualItemRect(sorted.topLevelItem(row)).center());
    }
    void SelectAvailable(int row) {
        QListWidget& list = Order().AvailableList();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualItemRect(list.item(row)).center());
    }

private Q_SLOTS:
    void init() {
        FBuilder = std::make_unique<TInterBaseQueryBuilder>();
        FBuilder->resize(900, 700);
        // Names not in FSchema give nullopt, and the second part of TQBTableFields stays empty.
        FBuilder->OnGetTableFields() =
            [this](const std::string& name) -> std::optional<TQBTableFields> {
            const auto it = FSchema.find(name);
            if (it == FSchema.end())
                return std::nullopt;
            return TQBTableFields{it->second, std::nullopt};
        };
        FBuilder->show();
        FBuilder->activateWindow();
        // If the window never becomes active, init fails and the test with it; otherwise key
        // clicks reach the focus widget.
        QVERIFY(QTest::qWaitForWindowActive(FBuilder.get()));
    }
    void cleanup() { FBuilder.reset(); }

    // --- selection grid ---------------------------------------------------------------------

    void gridShowsOutputFields_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("rows");
        // COUNT(*) has no field name, so the grid shows the generated FIELD_1, with aggregate
        // COUNT and source *.
        QTest::newRow("count star") << "SELECT COUNT(*) FROM A" << QStringList{"FIELD_1|COUNT|*"};
        QTest::newRow("alias and aggregate") << "SELECT A.ID AS X, SUM(A.AMOUNT) FROM A"
                                             << QStringList{"X||A.ID", "FIELD_1|SUM|A.AMOUNT"};
        QTest::newRow("expression and join")
            << "SELECT A.NAME, A.ID + 1 AS NEXT_ID, B.TITLE FROM A JOIN B ON A.ID = B.A_ID"
            << QStringList{"NAME||A.NAME", "NEXT_ID||A.ID + 1", "TITLE||B.TITLE"};
    }
    void gridShowsOutputFields() {
        QFETCH(QString, sql);
        QFETCH(QStringList, rows);
        Load(sql.toStdString());
        ShowTab("Selection");
        QCOMPARE(GridRows(), rows);
        // The row after the data rows is the new row, with an empty source.
        QVERIFY(Grid().Cell(Grid().NewRow(), 2).empty());
        QCOMPARE(Grid().horizontalHeaderItem(0)->text(), QString("Name of output field"));
    }

    void choosingAnAggregateReplacesTheFieldInPlace() {
        Load("SELECT A.ID, A.NAME FROM A");
        ShowTab("Selection");
        RecordGridEvents();
        // A change of aggregate is reported as removal of the plain field, then addition of the
        // aggregated one, with the same source and the alias ID.
        EditCell(0, TQBSelectGrid::sgcAggregate, "SUM");
        QCOMPARE(FEvents, QStringList({"Removed(A.ID,,ID,true)", "Added(A.ID,SUM,ID,true)"}));
        // The field keeps its place and its name; the plain field is grouped by.
        QCOMPARE(QSql(), QString("SELECT SUM(A.ID) AS ID, A.NAME FROM A GROUP BY A.NAME"));
        // The aggregated field is no longer a plain output field of A, so its check mark on the
        // canvas goes.
        QVERIFY(!Builder().Canvas().WindowByKey("A")->FindItem("ID")->Checked);
        // Leaving an editor without a change is no edit; Escape leaves it unchanged.
        FEvents.clear();
        // Enter opens the editor on the current cell; committing the same SUM is no change, and
        // Escape drops the typed MAX.
        EditCell(0, TQBSelectGrid::sgcAggregate, "SUM", true);
        EditCell(0, TQBSelectGrid::sgcAggregate, "MAX", true, Qt::Key_Escape);
        QVERIFY(FEvents.isEmpty());
        QCOMPARE(Grid().Cell(0, TQBSelectGrid::sgcAggregate), std::string("SUM"));
        // A blank aggregate makes it a plain field again.
        EditCell(0, TQBSelectGrid::sgcAggregate, "");
        QCOMPARE(QSql(), QString("SELECT A.ID, A.NAME FROM A"));
        QVERIFY(Builder().Canvas().WindowByKey("A")->FindItem("ID")->Checked);
        // The grid is the viewport's parent, so focus is back on the grid once the editor has
        // closed.
        QCOMPARE(QApplication::focusWidget(), Grid().viewport()->parentWidget());
    }

    void enteringSourcesAddsFields() {
        Load("SELECT A.ID FROM A JOIN B ON A.ID = B.A_ID");
        ShowTab("Selection");
        // The source list offers the fields of the windows on the canvas, B's included once it is
        // joined.
        QVERIFY(Grid().SourceList().contains("B.TITLE"));
        EditCell(Grid().NewRow(), TQBSelectGrid::sgcSource, "B.TITLE");
        // Two data rows and a fresh new row.
        QCOMPARE(Grid().rowCount(), 3); // a fresh new row
        QVERIFY(Builder().Canvas().WindowByKey("B")->FindItem("TITLE")->Checked);
        QCOMPARE(GridRows().last(), QString("TITLE||B.TITLE"));
        // An expression becomes a computed field of its own.
        EditCell(Grid().NewRow(), TQBSelectGrid::sgcSource, "A.ID*2");
        QVERIFY2(Sql().starts_with("SELECT A.ID, B.TITLE, A.ID*2 AS FIELD_1 FROM A"),
                 Sql().c_str());
        // A new output name reaches the model and the sort list.
        Builder().Parser().OrderBy().Add("TITLE");
        EditCell(1, TQBSelectGrid::sgcName, "CAPTION");
        QVERIFY(Sql().find("B.TITLE AS CAPTION") != std::string::npos);
        QVERIFY(Sql().ends_with("ORDER BY CAPTION"));
    }

    // Row 0's source is replaced. A name the builder generated follows the new source, while a
    // name the user gave stays. An aggregated row keeps its aggregate and its FIELD_1 name.
    void newSourceBringsItsNameUnlessTheUserGaveOne_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field's own name") << "SELECT A.ID, A.AMOUNT FROM A"
                                          << "A.NAME"
                                          << "NAME||A.NAME"
                                          << "SELECT A.NAME, A.AMOUNT FROM A";
        QTest::newRow("computed field's name") << "SELECT A.ID * 2, A.AMOUNT FROM A"
                                               << "A.NAME"
                                               << "NAME||A.NAME"
                                               << "SELECT A.NAME, A.AMOUNT FROM A";
        QTest::newRow("to an expression") << "SELECT A.ID, A.AMOUNT FROM A"
                                          << "A.ID+1"
                                          << "FIELD_1||A.ID+1"
                                          << "SELECT A.ID+1 AS FIELD_1, A.AMOUNT FROM A";
        QTest::newRow("aggregated") << "SELECT SUM(A.ID), A.AMOUNT FROM A GROUP BY A.AMOUNT"
                                    << "A.NAME"
                                    << "FIELD_1|SUM|A.NAME"
                                    << "SELECT SUM(A.NAME) AS FIELD_1, A.AMOUNT FROM A GROUP BY "
                                       "A.AMOUNT";
        QTest::newRow("user's alias") << "SELECT A.ID AS KEY_NO, A.AMOUNT FROM A"
                                      << "A.NAME"
                                      << "KEY_NO||A.NAME"
                                      << "SELECT A.NAME AS KEY_NO, A.AMOUNT FROM A";
        QTest::newRow("user's alias of an expression")
            << "SELECT A.ID + 1 AS NEXT_ID, A.AMOUNT FROM A"
            << "A.NAME"
            << "NEXT_ID||A.NAME"
            << "SELECT A.NAME AS NEXT_ID, A.AMOUNT FROM A";
    }
    void newSourceBringsItsNameUnlessTheUserGaveOne() {
        QFETCH(QString, sql);
        QFETCH(QString, source);
        QFETCH(QString, row);
        QFETCH(QString, expected);
        Load(sql.toStdString());
        ShowTab("Selection");
        EditCell(0, TQBSelectGrid::sgcSource, source);
        QCOMPARE(GridRows().first(), row);
        QCOMPARE(QSql(), expected);
    }

    void deletingRowsAsksFirst_data() {
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("ctrl+delete") << false;
        QTest::newRow("pop-up menu") << true;
    }
    void deletingRowsAsksFirst() {
        QFETCH(bool, viaMenu);
        Load("SELECT A.ID, A.NAME FROM A");
        ShowTab("Selection");
        RecordGridEvents();
        // Selects the row by clicking its first cell, and arms the answer before the command
        // because the question blocks. Returns the question's text, or "(no question)" when no
        // dialog opened. Leaving the lambda destroys the answer, which stops its timer.
        auto deleteRow = [&](int row, QMessageBox::StandardButton answer) {
            QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellPoint(row, 0));
            TModalAnswer modal(answer);
            if (viaMenu)
                Grid().PopupMenu()->actions().first()->trigger();
            else
                QTest::keyClick(Grid().viewport(), Qt::Key_Delete, Qt::ControlModifier);
            return modal.Answered() ? modal.Text() : QString("(no question)");
        };
        // Answering No keeps both rows and reports no event.
        QCOMPARE(deleteRow(0, QMessageBox::No),
                 QString("Are you sure you want to delete current row?"));
        QCOMPARE(GridRows().size(), 2);
        QVERIFY(FEvents.isEmpty());
        deleteRow(0, QMessageBox::Yes);
        // A confirmed delete is reported once, as Deleted, with no Removed or Added around it.
        QCOMPARE(FEvents, QStringList{"Deleted(A.ID,,ID,true)"});
        QCOMPARE(QSql(), QString("SELECT A.NAME FROM A"));
        QVERIFY(!Builder().Canvas().WindowByKey("A")->FindItem("ID")->Checked);
        // The new row stays.
        QCOMPARE(deleteRow(Grid().NewRow(), QMessageBox::Ok), QString("Can't delete last row!"));
        QCOMPARE(Grid().rowCount(), 2);
    }

    void secondUseOfASourceIsNotItsLast() {
        Load("SELECT A.ID, A.ID AS ID2 FROM A");
        ShowTab("Selection");
        // Row 0 is not the last use of A.ID, since row 1 uses the same source.
        QVERIFY(!Grid().LastUse(0));
        RecordGridEvents();
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellPoint(1, 0));
        TModalAnswer yes(QMessageBox::Yes);
        QTest::keyClick(Grid().viewport(), Qt::Key_Delete, Qt::ControlModifier);
        // The last part is false: deleting row 1 leaves row 0 still using A.ID, where the earlier
        // single-use delete reported true.
        QCOMPARE(FEvents, QStringList{"Deleted(A.ID,,ID2,false)"});
        // The other row still shows the field, so its check mark stays.
        QVERIFY(Builder().Canvas().WindowByKey("A")->FindItem("ID")->Checked);
        QCOMPARE(QSql(), QString("SELECT A.ID FROM A"));
    }

    // Without aggregates the grouping goes, unless grouping criteria still need it; then a
    // plain field that takes an aggregate's place is grouped by too.
    void lastAggregateGoneKeepsTheGroupingCriteria_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // Without HAVING the GROUP BY goes, and the former aggregate keeps its generated name as
        // the alias FIELD_1.
        QTest::newRow("no criteria") << "SELECT A.NAME, SUM(A.AMOUNT) FROM A GROUP BY A.NAME"
                                     << "SELECT A.NAME, A.AMOUNT AS FIELD_1 FROM A";
        // With HAVING the grouping stays, and A.AMOUNT, now a plain field, joins the GROUP BY.
        QTest::newRow("criteria") << "SELECT A.NAME, SUM(A.AMOUNT) FROM A GROUP BY A.NAME "
                                     "HAVING SUM(A.AMOUNT) > 2"
                                  << "SELECT A.NAME, A.AMOUNT AS FIELD_1 FROM A GROUP BY A.NAME, "
                                     "A.AMOUNT HAVING (SUM(A.AMOUNT) > 2)";
    }
    void lastAggregateGoneKeepsTheGroupingCriteria() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Load(sql.toStdString());
        ShowTab("Selection");
        EditCell(1, TQBSelectGrid::sgcAggregate, "");
        QCOMPARE(QSql(), expected);
        ShowTab("Grouping criteria");
        // The grouping panel shows its root row, plus one row for the HAVING condition when there
        // is one.
        QCOMPARE(Builder().GroupCriteriaPanel().VisibleRows().size(),
                 size_t(expected.contains("HAVING") ? 2 : 1));
    }

    // Execute, export and save take the SQL while the user may still be typing in a cell.
    void openEditorsCountInTheSql() {
        Load("SELECT A.ID FROM A WHERE A.ID > 1");
        TQBCriterionPanel& panel = Builder().CriteriaPanel();
        // Row 0 of VisibleRows is the root; row 1 is the condition A.ID > 1, whose first value
        // control is clicked to open the editor.
        const TQBCriterionRow& condition = *panel.VisibleRows()[1];
        QTest::mouseClick(panel.viewport(), Qt::LeftButton, {},
                          panel.ControlRect(condition.Controls.at(qciFirstValue)).center());
        // QTRY_VERIFY polls until the editor shows, since it opens through the event loop.
        QTRY_VERIFY(panel.Editor()->isVisible());
        QTest::keyClicks(panel.Editor(), "5");
        // No key committed the typed 5; reading the SQL takes it and closes the editor.
        QCOMPARE(QSql(), QString("SELECT A.ID FROM A WHERE (A.ID > 5)"));
        QVERIFY(!panel.Editor()->isVisible());

        ShowTab("Selection");
        // Like EditCell, but it sends no closing key, so the editor stays open with the typed
        // text.
        auto typeWithoutEnter = [this](int row, int column, const QString& text) {
            QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellPoint(row, column));
            QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellPoint(row, column));
            QWidget* editor = QApplication::focusWidget();
            if (auto* combo = qobject_cast<QComboBox*>(editor))
                editor = combo->lineEdit();
            QVERIFY(qobject_cast<QLineEdit*>(editor));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, text);
        };
        typeWithoutEnter(0, TQBSelectGrid::sgcName, "KEY_NO");
        QCOMPARE(QSql(), QString("SELECT A.ID AS KEY_NO FROM A WHERE (A.ID > 5)"));
        // Text still in the new row's source editor already adds the field when the SQL is read.
        typeWithoutEnter(Grid().NewRow(), TQBSelectGrid::sgcSource, "A.NAME");
        QCOMPARE(QSql(), QString("SELECT A.ID AS KEY_NO, A.NAME FROM A WHERE (A.ID > 5)"));
        QCOMPARE(GridRows(), QStringList({"KEY_NO||A.ID", "NAME||A.NAME"}));
    }

    void uniqueRecordsFollowsTheBox() {
        Load("SELECT DISTINCT A.ID FROM A");
        ShowTab("Selection");
        QCheckBox& box = Builder().SelectPanel().UniqueBox();
        QCOMPARE(box.text(), QString("Select only unique records"));
        QVERIFY(box.isChecked());
        // Eight pixels from the box's left edge at mid height, where the check indicator is drawn.
        const QPoint indicator(8, box.height() / 2);
        QTest::mouseClick(&box, Qt::LeftButton, {}, indicator);
        QCOMPARE(QSql(), QString("SELECT A.ID FROM A"));
        QTest::mouseClick(&box, Qt::LeftButton, {}, indicator);
        QCOMPARE(QSql(), QString("SELECT DISTINCT A.ID FROM A"));
    }

    void draggingARowMovesTheField() {
        Load("SELECT A.ID, A.NAME, A.AMOUNT FROM A");
        ShowTab("Selection");
        // Row 0 is dragged onto row 2 by its first cell.
        const QPoint from = CellPoint(0, 0);
        const QPoint to = CellPoint(2, 0);
        QTest::mousePress(Grid().viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            // Each move is built by hand so it carries the held left button.
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * step / 4,
                             Grid().viewport()->mapToGlobal(from + (to - from) * step / 4),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Grid().viewport(), &move);
        }
        // Before the release the drag is under way with row 0; the release then puts that field
        // after the other two.
        QCOMPARE(Grid().DraggedRow(), 0);
        QTest::mouseRelease(Grid().viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(GridRows(), QStringList({"NAME||A.NAME", "AMOUNT||A.AMOUNT", "ID||A.ID"}));
        QCOMPARE(QSql(), QString("SELECT A.NAME, A.AMOUNT, A.ID FROM A"));
    }

    void fieldsDraggedFromTheCanvasBecomeRows() {
        Load("SELECT A.ID, A.AMOUNT FROM A");
        ShowTab("Selection");
        TQBWorkArea& canvas = Builder().Canvas();
        auto dragRowTo = [&](const std::string& field, QWidget* target, QPoint targetPoint) {
            const TQBListItem& row = *canvas.WindowByKey("A")->FindItem(field);
            // The drag starts at the field's text on the canvas, converted to viewport
            // coordinates.
            const QPoint from = canvas.CanvasToClient(test::TCanvasFixture::RowTextPoint(row));
            // The target goes through global coordinates into the canvas viewport's, because every
            // event of this drag is sent to the canvas viewport.
            const QPoint to = canvas.viewport()->mapFromGlobal(target->mapToGlobal(targetPoint));
            QTest::mousePress(canvas.viewport(), Qt::LeftButton, {}, from);
            for (int step = 1; step <= 4; ++step) {
                const QPoint point = from + (to - from) * step / 4;
                QMouseEvent move(QEvent::MouseMove, point, canvas.viewport()->mapToGlobal(point),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(canvas.viewport(), &move);
            }
            QTest::mouseRelease(canvas.viewport(), Qt::LeftButton, {}, to);
        };
        // Below the rows means a new row.
        dragRowTo("NAME", Grid().viewport(), QPoint(20, Grid().viewport()->height() - 3));
        QCOMPARE(GridRows().last(), QString("NAME||A.NAME"));
        // Three data rows and the new row.
        QCOMPARE(Grid().rowCount(), 4);
        QVERIFY(canvas.WindowByKey("A")->FindItem("NAME")->Checked);
        // Onto a row: it takes that row's place.
        dragRowTo("B_ID", Grid().viewport(), CellPoint(1, 0));
        QCOMPARE(GridRows(), QStringList({"ID||A.ID", "B_ID||A.B_ID", "NAME||A.NAME"}));
        QVERIFY(!canvas.WindowByKey("A")->FindItem("AMOUNT")->Checked);
        QCOMPARE(QSql(), QString("SELECT A.ID, A.B_ID, A.NAME FROM A"));
    }

    void canvasChecksRefreshTheActivePanel() {
        Load("SELECT A.ID FROM A");
        ShowTab("Selection");
        TQBTable& window = *Builder().Canvas().WindowByKey("A");
        // Checking a field on the canvas directly, with no mouse event, refreshes the grid while
        // Selection is showing.
        window.SetChecked(*window.FindItem("NAME"), true);
        QCOMPARE(GridRows(), QStringList({"ID||A.ID", "NAME||A.NAME"}));
    }

    // --- sorting panel ----------------------------------------------------------------------

    void sortPanelCommandsWriteOrderBy() {
        Load("SELECT A.ID, A.NAME AS N FROM A ORDER BY A.ID DESC");
        ShowTab("Sorting");
        QCOMPARE(SortedRows(), QStringList{"A.ID Descending"});
        // Output names first, then the fields of the window that are not output.
        QCOMPARE(AvailableRows(), QStringList({"N", "A.B_ID", "A.AMOUNT"}));
        // Add stays off until an available entry is selected.
        QVERIFY(!Order().AddButton().isEnabled());
        SelectAvailable(0);
        QVERIFY(Order().AddButton().isEnabled());
        QTest::mouseClick(&Order().AddButton(), Qt::LeftButton);
        QCOMPARE(QSql(), QString("SELECT A.ID, A.NAME AS N FROM A ORDER BY A.ID DESC, N"));
        QCOMPARE(Order().AvailableList().currentRow(), 0); // the selection stays in place
        SelectSorted(1);
        // The button shows the direction a click sets: on the ascending entry N it reads Z..A, and
        // the click makes N descending.
        QCOMPARE(Order().OrderButton().text(), QString("Z..A"));
        // Entry 1 is the last, so Down is off.
        QVERIFY(!Order().DownButton().isEnabled());
        QTest::mouseClick(&Order().OrderButton(), Qt::LeftButton);
        QCOMPARE(Order().OrderButton().text(), QString("A..Z"));
        QTest::mouseClick(&Order().UpButton(), Qt::LeftButton);
        QCOMPARE(SortedRows(), QStringList({"N Descending", "A.ID Descending"}));
        QCOMPARE(QSql(), QString("SELECT A.ID, A.NAME AS N FROM A ORDER BY N DESC, A.ID DESC"));
        QVERIFY(!Order().UpButton().isEnabled());
        // Remove takes the selected entry, N, and leaves A.ID unselected, so both move buttons go
        // off.
        QTest::mouseClick(&Order().RemoveButton(), Qt::LeftButton);
        QCOMPARE(SortedRows(), QStringList{"A.ID Descending"});
        QVERIFY(!Order().UpButton().isEnabled() && !Order().DownButton().isEnabled());
        QTest::mouseClick(&Order().RemoveAllButton(), Qt::LeftButton);
        QCOMPARE(QSql(), QString("SELECT A.ID, A.NAME AS N FROM A"));
        QTest::mouseClick(&Order().AddAllButton(), Qt::LeftButton);
        // Add All moves every available entry over, four here, which leaves nothing more to add.
        QCOMPARE(Builder().Parser().OrderBy().Count(), 4);
        QVERIFY(!Order().AddAllButton().isEnabled());
    }

    void sortEntriesThatAreNoFieldsStay() {
        // The 2 is a column position, not a field: it keeps its text and direction and moves like
        // any other entry.
        Load("SELECT A.ID, A.NAME FROM A ORDER BY 2 DESC, A.ID");
        ShowTab("Sorting");
        QCOMPARE(SortedRows(), QStringList({"2 Descending", "A.ID Ascending"}));
        SelectSorted(1);
        QTest::mouseClick(&Order().UpButton(), Qt::LeftButton);
        QCOMPARE(QSql(), QString("SELECT A.ID, A.NAME FROM A ORDER BY A.ID, 2 DESC"));
    }

    void draggingBetweenTheSortLists() {
        Load("SELECT A.ID, A.NAME FROM A");
        ShowTab("Sorting");
        QListWidget& available = Order().AvailableList();
        QTreeWidget& sorted = Order().SortedList();
        // Item 1 of the available list is the entry that ends up sorted, A.NAME.
        const QPoint from = available.visualItemRect(available.item(1)).center();
        QTest::mousePress(available.viewport(), Qt::LeftButton, {}, from);
        const QPoint target = sorted.viewport()->rect().center();
        const QPoint globalTarget = sorted.viewport()->mapToGlobal(target);
        // Every event goes to the available list's viewport, so the centre of the sorted list is
        // mapped into that viewport's coordinates.
        const QPoint local = available.viewport()->mapFromGlobal(globalTarget);
        for (int step = 1; step <= 4; ++step) {
            const QPoint point = from + (local - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, point, available.viewport()->mapToGlobal(point),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(available.viewport(), &move);
        }
        QTest::mouseRelease(available.viewport(), Qt::LeftButton, {}, local);
        QCOMPARE(SortedRows(), QStringList{"A.NAME Ascending"});
        QVERIFY(Sql().ends_with("ORDER BY A.NAME"));
        // A double-click takes it back.
        const QPoint entry = sorted.visualItemRect(sorted.topLevelItem(0)).center();
        QTest::mouseClick(sorted.viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseDClick(sorted.viewport(), Qt::LeftButton, {}, entry);
        QVERIFY(Builder().Parser().OrderBy().Count() == 0);
    }

    // --- the component ----------------------------------------------------------------------

    void setSqlBuildsWindowsLinksAndPanels() {
        Load("SELECT A.NAME, B.TITLE FROM A LEFT JOIN B ON A.ID = B.A_ID ORDER BY B.TITLE");
        QCOMPARE(Builder().Canvas().TableWindows().size(), size_t(2));
        QCOMPARE(Builder().Canvas().LinkList().size(), size_t(1));
        // LEFT JOIN becomes a qjtLeftOuter link and is written back as LEFT OUTER JOIN.
        QCOMPARE(Builder().Canvas().LinkList()[0]->Join().JoinType, qjtLeftOuter);
        QCOMPARE(Builder().PageCtrl().tabText(0), QString("Criteria"));
        ShowTab("Sorting");
        QCOMPARE(SortedRows(), QStringList{"B.TITLE Ascending"});
        QCOMPARE(QSql(), QString("SELECT A.NAME, B.TITLE FROM A LEFT OUTER JOIN B ON "
                                 "(A.ID=B.A_ID) ORDER BY B.TITLE"));
    }

    void gridRenamesWholeQualifiersOnly() {
        Load("SELECT A.ID, A.ID + B.ID AS S FROM A JOIN B ON A.ID = B.A_ID");
        ShowTab("Selection");
        // BA.ID, written straight into the cell, holds "A." inside a longer qualifier.
        Grid().SetCell(0, TQBSelectGrid::sgcSource, "BA.ID");
        // Only the whole qualifier A becomes X: BA.ID stays, and B.ID in row 1 is untouched.
        Builder().SelectPanel().RenameTable("A", "X");
        QCOMPARE(Grid().Cell(0, TQBSelectGrid::sgcSource), std::string("BA.ID"));
        QCOMPARE(Grid().Cell(1, TQBSelectGrid::sgcSource), std::string("X.ID + B.ID"));
    }

    void renamingAnAliasReachesPanelsAndSql() {
        Load("SELECT A.NAME, B.TITLE FROM A JOIN B ON A.ID = B.A_ID ORDER BY B.TITLE");
        ShowTab("Selection");
        TQBTable& window = *Builder().Canvas().WindowByKey("B");
        // The alias set on B's window reaches the grid, the sort list and the SQL, while FROM
        // still names table B, now with alias BOOK.
        Builder().Canvas().ApplyAlias(window, "BOOK");
        QCOMPARE(GridRows(), QStringList({"NAME||A.NAME", "TITLE||BOOK.TITLE"}));
        ShowTab("Sorting");
        QCOMPARE(SortedRows(), QStringList{"BOOK.TITLE Ascending"});
        QCOMPARE(QSql(), QString("SELECT A.NAME, BOOK.TITLE FROM A INNER JOIN B BOOK ON "
                                 "(A.ID=BOOK.A_ID) ORDER BY BOOK.TITLE"));
    }

    void criteriaTabsShowTheConditions() {
        Load("SELECT A.NAME, COUNT(*) FROM A JOIN B ON A.ID = B.A_ID WHERE A.ID > 1 GROUP BY "
             "A.NAME HAVING COUNT(*) > 2");
        QCOMPARE(Builder().PageCtrl().currentIndex(), 0);
        const auto& where = Builder().CriteriaPanel().VisibleRows();
        QCOMPARE(where.size(), size_t(2)); // the root and one condition
        QCOMPARE(where[1]->LeftText, std::string("A.ID"));
        ShowTab("Grouping criteria");
        QCOMPARE(Builder().GroupCriteriaPanel().VisibleRows().size(), size_t(2));
        // A renamed window renames the conditions' qualifiers in the panel and the SQL.
        ShowTab("Criteria");
        // Aliasing A as X through the canvas.
        Builder().Canvas().ApplyAlias(*Builder().Canvas().WindowByKey("A"), "X");
        QCOMPARE(Builder().CriteriaPanel().VisibleRows()[1]->LeftText, std::string("X.ID"));
        QVERIFY(Sql().find("WHERE (X.ID > 1)") != std::string::npos);
        // An open condition editor is closed first, and the tab stays for that click.
        TQBCriterionPanel& panel = Builder().CriteriaPanel();
        panel.SetFocusedControl(panel.VisibleRows()[1], qciFirstValue);
        panel.ActivateFocusedControl();
        QVERIFY(panel.Editor()->isVisible());
        QTabBar* tabs = Builder().PageCtrl().tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(Builder().PageCtrl().currentIndex(), 0);
        QVERIFY(!panel.Editor()->isVisible());
        // A second click, with no editor open, switches to tab 1.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(Builder().PageCtrl().currentIndex(), 1);
        // Clear leaves the criteria panel with only its root row.
        Builder().Clear();
        QCOMPARE(Builder().CriteriaPanel().VisibleRows().size(), size_t(1));
    }

    void parseErrorsAreReportedWithTheirPosition() {
        QString message;
        int line = 0, position = 0;
        // With a handler installed, errors come through it instead of an exception; nothing here
        // catches, so a throw would fail the test. The second string the handler receives is
        // ignored.
        Builder().Parser().OnParserError = [&](TQBSelectParser&, const std::string& text,
                                               const std::string&, int lineNo, int linePos) {
            message = QString::fromStdString(text);
            line = lineNo;
            position = linePos;
        };
        Load("SELECT A.ID\nFROM A WHERE WHERE");
        QVERIFY(!Builder().Parser().Valid());
        QVERIFY(message.contains("WHERE"));
        // The doubled WHERE is on the second line, so the reported line is 2, counting from 1.
        QCOMPARE(line, 2);
        QVERIFY(position > 1);
        // What was read stays, consistent on both sides.
        QCOMPARE(Builder().Canvas().TableWindows().size(), size_t(1));
        // An unknown field is reported as a message and left out of the written SQL.
        Load("SELECT A.NOPE FROM A");
        QCOMPARE(message, QString("Field 'NOPE' not found."));
        QVERIFY(Sql().find("NOPE") == std::string::npos);
    }

    // With no handler set, each statement must throw: a syntax error, a join naming the unknown
    // alias X, and a field A does not have.
    void raisedErrorsLeaveNothingHalfBuilt_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("parse error") << "SELECT A.ID FROM A WHERE WHERE";
        QTest::newRow("unbound join") << "SELECT A.ID FROM A JOIN B ON X.ID = B.A_ID";
        QTest::newRow("missing field") << "SELECT A.NOPE, B.ID FROM B, A";
    }
    void raisedErrorsLeaveNothingHalfBuilt() {
        QFETCH(QString, sql);
        // A full statement is loaded first, so the checks show that the failed load cleared it,
        // not that nothing was ever built.
        Load("SELECT A.ID, B.TITLE FROM A JOIN B ON A.ID = B.A_ID ORDER BY B.TITLE");
        ShowTab("Selection");
        bool raised = false;
        try {
            Load(sql.toStdString());
        } catch (const std::exception&) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(Builder().Canvas().TableWindows().empty());
        QVERIFY(Builder().Canvas().LinkList().empty());
        QVERIFY(Builder().Parser().Tables().IsEmpty());
        QVERIFY(Builder().Parser().Joins().IsEmpty());
        QVERIFY(GridRows().isEmpty());
        // PaintLocked is false again after the throw, so the failed load leaves no paint lock
        // behind.
        QVERIFY(!Builder().Canvas().PaintLocked());
    }

    void withoutColumnsTheCanvasStaysEmpty() {
        // With no field callback no table can be read, so none is kept, yet the SQL still passes
        // through.
        Builder().OnGetTableFields() = nullptr;
        Load("SELECT A.ID FROM A WHERE A.ID > 1");
        QCOMPARE(Builder().Tables().Count(), 0);
        QCOMPARE(QSql(), QString("SELECT A.ID FROM A WHERE (A.ID > 1)"));
    }

    void aggregatesOfTheComponentReachTheGrid() {
        Builder().SetAggregates({"SUM", "LIST"});
        Load("SELECT A.NAME, A.ID FROM A");
        ShowTab("Selection");
        // The grid lists the aggregates sorted, whatever order they were given in.
        QCOMPARE(Grid().AggregateList(), QStringList({"LIST", "SUM"}));
        EditCell(0, TQBSelectGrid::sgcAggregate, "LIST");
        // LIST on NAME leaves A.ID as the only plain field, so it is grouped by.
        QCOMPARE(QSql(), QString("SELECT LIST(A.NAME) AS NAME, A.ID FROM A GROUP BY A.ID"));
        QVERIFY(Builder().Tables().FindTable("A"));
        QVERIFY(!Builder().Tables().FindTable("a")); // names keep their case in dialect 3
    }

    void workAreaMenuOpensOnTheEmptyCanvas() {
        Load("SELECT A.ID FROM A");
        QMenu menu;
        menu.addAction("Arrange");
        Builder().SetWorkAreaPopupMenu(&menu);
        QWidget* viewport = Builder().Canvas().viewport();
        // A point near the viewport's bottom right corner, taken as empty canvas.
        const QPoint empty(viewport->width() - 5, viewport->height() - 5);
        QTest::mouseClick(viewport, Qt::RightButton, {}, empty);
        // QTRY_VERIFY waits until the menu opens through the event loop; hiding it closes it
        // before the test ends.
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
    }

    void visibleTabsHideAndShowTheTabArea() {
        ShowTab("Sorting");
        // Sorting, the current tab at index 3, is hidden.
        Builder().SetVisibleTabs(qbtCriterions | qbtSelection | qbtGroupCriterions);
        QVERIFY(!Builder().PageCtrl().isTabVisible(3));
        QCOMPARE(Builder().PageCtrl().currentIndex(), 2); // the shown tab before Sorting
        Builder().SetVisibleTabs(qbtSelection | qbtGroupCriterions);
        QCOMPARE(Builder().PageCtrl().currentIndex(), 2); // still shown, so it stays
        // With no tabs, the whole tab widget hides.
        Builder().SetVisibleTabs({});
        QVERIFY(Builder().PageCtrl().isHidden());
        Builder().SetVisibleTabs(AllVisibleTabs);
        QVERIFY(Builder().PageCtrl().isVisible());
        // AllVisibleTabs shows it again, and the first tab becomes current.
        QCOMPARE(Builder().PageCtrl().currentIndex(), 0);
    }

    void clearEmptiesEverything() {
        Load("SELECT DISTINCT A.ID FROM A ORDER BY A.ID");
        ShowTab("Sorting");
        // Clear also returns to tab 0, empties the sort list and unchecks the unique box.
        Builder().Clear();
        QVERIFY(Builder().Canvas().TableWindows().empty());
        QCOMPARE(Builder().PageCtrl().currentIndex(), 0);
        QCOMPARE(Order().SortedList().topLevelItemCount(), 0);
        QVERIFY(!Builder().SelectPanel().UniqueBox().isChecked());
        QVERIFY(Sql().empty());
    }

    void layoutStorageRoundTrip() {
        QTemporaryDir dir;
        const std::string file = dir.filePath("layout.ini").toStdString();
        Load("SELECT A.ID, B.TITLE FROM A JOIN B ON A.ID = B.A_ID");
        Builder().Canvas().WindowByKey("B")->SetLeft(400);
        TQBLink& link = *Builder().Canvas().LinkList()[0];
        std::vector<QPoint> points = link.Points();
        // Two bend points go in at positions 2 and 3, which makes six points with (310, 260) at
        // index 3.
        points.insert(points.begin() + 2, {QPoint(300, 200), QPoint(310, 260)});
        link.SetPoints(points);
        // nullopt means success; a failure returns its message.
        QCOMPARE(Builder().SaveToIniFile(file), std::nullopt);
        Builder().Clear();
        QCOMPARE(Builder().LoadFromIniFile(file), std::nullopt);
        QCOMPARE(QSql(), QString("SELECT A.ID, B.TITLE FROM A INNER JOIN B ON (A.ID=B.A_ID)"));
        QCOMPARE(Builder().Canvas().WindowByKey("B")->Left(), 400);
        QCOMPARE(Builder().Canvas().LinkList()[0]->PointCount(), 6);
        QCOMPARE(Builder().Canvas().LinkList()[0]->Points()[3], QPoint(310, 260));
    }

    void layoutStorageSaysWhyItFailed() {
        QTemporaryDir dir;
        Load("SELECT A.ID FROM A");
        // A file where the store's folder should be: nothing can be written below it.
        const QString blocker = dir.filePath("blocker");
        // The file named blocker stands where a folder of the path must be, so writing below it
        // fails and the message names the path.
        QFile blockerFile(blocker);
        QVERIFY(blockerFile.open(QIODevice::WriteOnly));
        blockerFile.close();
        const auto notSaved = Builder().SaveToIniFile((blocker + "/layout.ini").toStdString());
        QVERIFY(notSaved);
        QVERIFY2(notSaved->find("blocker/layout.ini") != std::string::npos, notSaved->c_str());

        // Stored SQL that does not parse: the parser's own message comes back.
        const QString badSql = dir.filePath("bad.ini");
        // The temporary QSettings writes the value to the file when it is destroyed at the end of
        // the statement.
        QSettings(badSql, QSettings::IniFormat).setValue("Diagram properties/SQL", "SELECT FROM");
        const auto notLoaded = Builder().LoadFromIniFile(badSql.toStdString());
        QVERIFY(notLoaded);
        std::string parserMessage;
        try {
            // A second builder with no handler throws EQBParserError for the same text; the load
            // must return exactly that message.
            TInterBaseQueryBuilder other;
            other.SetSQL("SELECT FROM");
        } catch (const EQBParserError& e) {
            parserMessage = e.what();
        }
        QVERIFY(!parserMessage.empty());
        QCOMPARE(*notLoaded, parserMessage);
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include supplies the generated
// code for the Q_OBJECT class defined in this file.
QTEST_MAIN(tst_QBBuilder)
#include "tst_QBBuilder.moc"

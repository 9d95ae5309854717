// Join links under the user's hand: drawing one from field to field and what it makes in the
// model and the SQL, type checks, links drawn against their join, deletion and its question,
// the properties dialog, bend points, anchors, and links the model cannot take.

#include "CanvasTestFixture.h"
#include "querybuilder/ui/TfmLinkProp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orv::qb;
using namespace orv::qb::ui;
using namespace orv::qb::ui::test;

namespace {

// Flattens a menu into the text of each action, with "-" for each separator, so a whole menu can
// be checked against one QStringList literal.
QStringList MenuItems(const QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions())
        items << (action->isSeparator() ? "-" : action->text());
    return items;
}

// Triggers the first action whose text matches exactly; the menu is hidden first so it is no
// longer on screen while the action's handler runs. When no action carries the text, the test
// records a failure naming the missing item.
void TriggerMenuItem(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text) {
            menu.hide();
            action->trigger();
            return;
        }
    QFAIL(qPrintable("no menu item " + text));
}

// A point on the middle segment of a link without bend points.
QPoint MiddleOf(const TQBLink& link) {
    // A link without bend points has four points: the two window anchors at indices 0 and 3 and
    // the ends of their short stubs at 1 and 2. Averaging 1 and 2 gives a point on the segment
    // between the stubs, for example (100,40) and (300,80) give (200,60).
    return (link.Points()[1] + link.Points()[2]) / 2;
}

// Runs the properties dialog on the next turn of the event loop and lets fill set it up.
void AnswerProperties(TQBWorkArea& canvas, std::function<void(TfmLinkProp&)> fill, bool ok) {
    // The dialog runs modally and blocks the call that opens it, so the answer is queued before
    // that call and runs inside the dialog's own event loop. With the canvas as context object,
    // the queued call is dropped if the canvas is destroyed first. fill and ok are captured by
    // value because the caller's arguments are gone by then.
    QTimer::singleShot(0, &canvas, [&canvas, fill, ok] {
        TfmLinkProp& dialog = canvas.LinkPropDialog();
        // Waits, with the event loop spinning, until the dialog is actually shown before changing
        // it; then buOK or buCancel closes it.
        QTRY_VERIFY(dialog.isVisible());
        fill(dialog);
        (ok ? dialog.buOK : dialog.buCancel)->click();
    });
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the test of the same
// name, which QFETCH reads.
class TstQBLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawingALinkJoinsTheTables();
    void linkDragChecksTypes_data();
    void linkDragChecksTypes();
    void secondLinkSharesTheJoin();
    void linkAgainstTheJoinReachesItsCondition();
    void deleteAsks_data();
    void deleteAsks();
    void deletingLastLinkRemovesTheJoin();
    void propertiesDialogSetsJoinTypeAndOperator();
    void propertiesDialogTexts();
    void bendPoints();
    void anchorsFollowWindows();
    void linkTheModelCannotBindIsRemoved();
    void rowsScrollWhileALinkIsDraggedNearTheEdge();
    void applicationMayRefuseLinks();
};

void TstQBLinks::drawingALinkJoinsTheTables() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("B");
    // Ticking A.NAME first gives the select list one column, so the expected SQL starts with
    // "SELECT A.NAME" and not "SELECT *".
    f.Click(TCanvasFixture::RowCheckPoint(f.Row("A", "NAME")));
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
    const TQBLink& link = *f.Canvas().LinkList().front();
    // Table1 of the join is the window the drag started from, so the hint and SQL read A first.
    QCOMPARE(link.Join().Table1, &f.Window("A"));
    QCOMPARE(link.GetHint(), QString("A.ID=B.A_ID"));
    // The first anchor sits on A's right edge, Left plus Width, because B was placed to the right
    // of A.
    QCOMPARE(link.Points()[0].x(), f.Window("A").Left() + f.Window("A").Width());
    QCOMPARE(f.Parser().Joins().Count(), 1);
    QCOMPARE(f.Sql(), std::string("SELECT A.NAME FROM A INNER JOIN B ON (A.ID=B.A_ID)"));
    f.Hover(MiddleOf(link));
    // The hint appears only after a delay, so QTRY_VERIFY spins the event loop until it is
    // visible.
    QTRY_VERIFY(f.Canvas().HintWindow()->isVisible());
    QCOMPARE(static_cast<QLabel*>(f.Canvas().HintWindow())->text(), QString("A.ID=B.A_ID"));
    // The same two fields are not linked twice.
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
}

void TstQBLinks::linkDragChecksTypes_data() {
    // Per the row names, with the check on, a pair links only when both fields are integers, both
    // floats or both dates; the last row shows that, with the check off, a string field links to
    // an integer field.
    QTest::addColumn<QString>("from"); // A's field
    QTest::addColumn<QString>("to");   // B's field
    QTest::addColumn<bool>("checkTypes");
    QTest::addColumn<bool>("linked");
    QTest::newRow("small integer to integer") << "SMALL"
                                              << "ID" << true << true;
    QTest::newRow("small integer to float") << "SMALL"
                                            << "PRICE" << true << false;
    QTest::newRow("float to float") << "AMOUNT"
                                    << "PRICE" << true << true;
    QTest::newRow("date to date") << "SINCE"
                                  << "WHEN" << true << true;
    QTest::newRow("date to time") << "SINCE"
                                  << "AT" << true << false;
    QTest::newRow("string to integer") << "NAME"
                                       << "ID" << true << false;
    QTest::newRow("any pair without the check") << "NAME"
                                                << "ID" << false << true;
}

void TstQBLinks::linkDragChecksTypes() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, checkTypes);
    QFETCH(bool, linked);
    TCanvasFixture f;
    f.Canvas().SetCheckLinkFieldsType(checkTypes);
    f.Add("A");
    f.Add("B");
    const TQBListItem& source = f.Row("A", from.toStdString());
    const TQBListItem& target = f.Row("B", to.toStdString());
    f.Press(TCanvasFixture::RowTextPoint(source));
    // A first move of 20 px off the press point starts the link drag before the pointer reaches
    // the target row.
    f.MoveHeld(TCanvasFixture::RowTextPoint(source) + QPoint(20, 0));
    f.MoveHeld(TCanvasFixture::RowTextPoint(target));
    QVERIFY(f.Canvas().IsDraggingLink());
    // The target row is highlighted whether or not it will accept the link; only DropTarget tells
    // whether the types fit.
    QCOMPARE(f.Canvas().HighlightedItem(), &target); // highlighted either way
    QCOMPARE(f.Canvas().DropTarget() == &target, linked);
    f.Release(TCanvasFixture::RowTextPoint(target));
    // Releasing ends the drag and clears the highlight in both cases; a link, a canvas join and a
    // parser condition appear only when the target accepted.
    QVERIFY(!f.Canvas().IsDraggingLink());
    QCOMPARE(f.Canvas().HighlightedItem(), nullptr);
    QCOMPARE(f.Canvas().LinkList().size(), size_t(linked ? 1 : 0));
    QCOMPARE(f.Parser().Joins().Count(), linked ? 1 : 0);
}

// Two links between the same pair of windows share one canvas join but make two parser conditions,
// ANDed in the ON clause. Setting the join type through the second link's dialog changes the
// shared join and every condition.
void TstQBLinks::secondLinkSharesTheJoin() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("B");
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    f.DrawLink(f.Row("A", "NAME"), f.Row("B", "TITLE"));
    QCOMPARE(f.Canvas().LinkList().size(), size_t(2));
    QCOMPARE(f.Canvas().JoinList().size(), size_t(1));
    TQBLink& second = *f.Canvas().LinkList().back();
    AnswerProperties(
        f.Canvas(), [](TfmLinkProp& dialog) { dialog.chRightOuter->setChecked(true); }, true);
    // Double-clicking the middle of a link opens its properties dialog, which the queued
    // AnswerProperties then answers.
    f.DoubleClick(MiddleOf(second));
    QCOMPARE(f.Canvas().JoinList().front()->JoinType, qjtRightOuter);
    for (const auto& condition : f.Parser().Joins())
        QCOMPARE(condition->JoinType, qjtRightOuter);
    QCOMPARE(f.Sql(), std::string("SELECT * FROM A RIGHT OUTER JOIN B ON (A.ID=B.A_ID) AND "
                                  "(A.NAME=B.TITLE)"));
}

// A link drawn from B to A is turned to match its join, so Item1 is A and the hint reads
// A.NAME=B.TITLE, while the parser condition stays written B-first. The dialog works in the link's
// orientation, so the condition gets the turned-round settings: A.NAME<B.TITLE is stored as
// B.TITLE>A.NAME, and including all of A, which is the right side of a B-first condition, is
// stored as right outer, while the SQL still writes LEFT OUTER JOIN from A.
void TstQBLinks::linkAgainstTheJoinReachesItsCondition() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("B");
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    // Drawn from the join's second window to its first.
    f.DrawLink(f.Row("B", "TITLE"), f.Row("A", "NAME"));
    QCOMPARE(f.Canvas().JoinList().size(), size_t(1));
    TQBLink& reverse = *f.Canvas().LinkList().back();
    QCOMPARE(reverse.Item1().Table, &f.Window("A"));
    QCOMPARE(reverse.GetHint(), QString("A.NAME=B.TITLE"));
    QCOMPARE(f.Parser().Joins().Count(), 2);

    // The dialog reaches the condition, written B-first, with the type turned round.
    AnswerProperties(
        f.Canvas(),
        [](TfmLinkProp& dialog) {
            QCOMPARE(dialog.laLeftField->text(), QString("NAME"));
            dialog.chLeftOuter->setChecked(true);
            dialog.cbConditions->setCurrentText("<");
        },
        true);
    // Opens the dialog directly, without the double click; the answer was queued first because
    // this call blocks until the dialog closes.
    f.Canvas().ShowLinkProperties(reverse);
    QCOMPARE(reverse.Operator(), std::string("<"));
    // FindEither looks the condition up in either field order, so the A-first query finds the
    // B-first condition.
    const TQBJoinMatch match = f.Parser().Joins().FindEither("A", "NAME", "B", "TITLE");
    QVERIFY(match);
    QCOMPARE(match.Join->LeftTable, std::string("B"));
    QCOMPARE(match.Join->Relate, std::string(">"));
    QCOMPARE(match.Join->JoinType, qjtRightOuter);
    QCOMPARE(f.Sql(), std::string("SELECT * FROM A LEFT OUTER JOIN B ON (A.ID=B.A_ID) AND "
                                  "(B.TITLE>A.NAME)"));

    // Deleting it removes that condition and keeps the other.
    f.Canvas().DeleteLink(reverse, true);
    QCOMPARE(f.Parser().Joins().Count(), 1);
    // The condition left over is the first link's, A.ID=B.A_ID, now at index 0.
    QCOMPARE(f.Parser().Joins()[0].LeftField, std::string("ID"));
}

void TstQBLinks::deleteAsks_data() {
    // -1 is not a TWay value; the test maps it to the No button, while Button is answered with
    // Yes.
    QTest::addColumn<int>("way"); // TModalAnswer::TWay, or -1 for the No button
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes deletes") << int(TModalAnswer::TWay::Button) << true;
    QTest::newRow("no keeps") << -1 << false;
    QTest::newRow("escape keeps") << int(TModalAnswer::TWay::EscapeKey) << false;
    QTest::newRow("closing the box keeps") << int(TModalAnswer::TWay::Close) << false;
}

void TstQBLinks::deleteAsks() {
    QFETCH(int, way);
    QFETCH(bool, deleted);
    TCanvasFixture f;
    f.Add("A", "X");
    f.Add("B", "Y");
    f.DrawLink(f.Row("X", "ID"), f.Row("Y", "A_ID"));
    TQBLink& link = *f.Canvas().LinkList().front();
    // A click on the middle of the link selects it and highlights its first field row, which the
    // last check uses.
    f.Click(MiddleOf(link));
    QCOMPARE(f.Canvas().SelectedObject(), &link);
    QVERIFY(link.Item1().Highlighted);
    // The answer object is set up before the Delete key because the question is modal and is
    // raised inside the key handler; it records the title and text it was shown.
    std::unique_ptr<TModalAnswer> answer =
        way < 0 ? std::make_unique<TModalAnswer>(QMessageBox::No)
        : way == int(TModalAnswer::TWay::Button)
            ? std::make_unique<TModalAnswer>(QMessageBox::Yes)
            : std::make_unique<TModalAnswer>(static_cast<TModalAnswer::TWay>(way));
    f.Key(Qt::Key_Delete);
    QVERIFY(answer->Answered());
    QCOMPARE(answer->Title(), QString("Attention!"));
    // The question names the tables A and B, not the aliases X and Y, with a line break before
    // them.
    QCOMPARE(answer->Text(), QString("Do you really want to delete the link between \nA and B"));
    QCoreApplication::processEvents(); // the deletion runs after the key's handler
    QCOMPARE(f.Canvas().LinkList().size(), size_t(deleted ? 0 : 1));
    QCOMPARE(f.Parser().Joins().Count(), deleted ? 0 : 1);
    QCOMPARE(f.Sql(), deleted ? std::string("SELECT * FROM A X, B Y")
                              : std::string("SELECT * FROM A X INNER JOIN B Y ON (X.ID=Y.A_ID)"));
    // The row highlight stays only when the link stays.
    QCOMPARE(f.Row("X", "ID").Highlighted, !deleted);
}

// Deleting one of two links keeps the shared join; removing the last one, here by B's unlink
// button, removes the join and its parser conditions.
void TstQBLinks::deletingLastLinkRemovesTheJoin() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("B");
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    f.DrawLink(f.Row("A", "NAME"), f.Row("B", "TITLE"));
    TQBLink& first = *f.Canvas().LinkList().front();
    f.Click(MiddleOf(first), Qt::RightButton);
    QMenu& menu = *f.Canvas().PopupMenu();
    // The popup for a link without bend points offers Insert point; on a bend point it offers
    // Delete point instead.
    QCOMPARE(MenuItems(menu), (QStringList{"Insert point", "-", "Delete link", "Property"}));
    {
        // Scoped so the Yes answer serves only the question raised by "Delete link".
        TModalAnswer yes(QMessageBox::Yes);
        TriggerMenuItem(menu, "Delete link");
    }
    // The deletion runs after the menu handler returns, so pending events are processed before
    // checking.
    QCoreApplication::processEvents();
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
    QCOMPARE(f.Canvas().JoinList().size(), size_t(1));
    f.Click(f.Window("B").ButtonRect(2).center()); // select B
    f.Click(f.Window("B").ButtonRect(2).center()); // unlink
    QVERIFY(f.Canvas().LinkList().empty());
    QVERIFY(f.Canvas().JoinList().empty());
    QCOMPARE(f.Parser().Joins().Count(), 0);
}

// The cases run in order on the same link, each starting from the previous result: both boxes
// ticked gives FULL OUTER, and the cancelled fourth case leaves the SQL as the third set it, with
// the ">=" of that case still in place.
void TstQBLinks::propertiesDialogSetsJoinTypeAndOperator() {
    TCanvasFixture f;
    f.Sync().SetSQL("SELECT A.NAME, B.TITLE FROM A JOIN B ON A.ID = B.A_ID");
    TQBLink& link = *f.Canvas().LinkList().front();
    struct TCase {
        bool left, right;
        const char* op;
        const char* sql;
        bool ok;
    };
    const TCase cases[] = {
        {true, false, "=", "FROM A LEFT OUTER JOIN B ON (A.ID=B.A_ID)", true},
        {false, true, "=", "FROM A RIGHT OUTER JOIN B ON (A.ID=B.A_ID)", true},
        {true, true, ">=", "FROM A FULL OUTER JOIN B ON (A.ID>=B.A_ID)", true},
        {false, false, "<>", "FROM A FULL OUTER JOIN B ON (A.ID>=B.A_ID)", false}, // Cancel
        {false, false, "=", "FROM A INNER JOIN B ON (A.ID=B.A_ID)", true},
    };
    for (const TCase& c : cases) {
        AnswerProperties(
            f.Canvas(),
            [&c](TfmLinkProp& dialog) {
                dialog.chLeftOuter->setChecked(c.left);
                dialog.chRightOuter->setChecked(c.right);
                dialog.cbConditions->setCurrentText(c.op);
            },
            c.ok);
        f.Click(MiddleOf(link), Qt::RightButton);
        TriggerMenuItem(*f.Canvas().PopupMenu(), "Property");
        // On failure the message shows the SQL actually produced.
        QVERIFY2(f.Sql().find(c.sql) != std::string::npos, f.Sql().c_str());
    }
}

// The caption names the aliased table as "A (X)", while the outer-join boxes use the table names
// only. The dialog is cancelled, so the join stays inner afterwards.
void TstQBLinks::propertiesDialogTexts() {
    TCanvasFixture f;
    f.Add("A", "X");
    f.Add("B");
    f.DrawLink(f.Row("X", "ID"), f.Row("B", "A_ID"));
    TfmLinkProp& dialog = f.Canvas().LinkPropDialog();
    AnswerProperties(
        f.Canvas(),
        [](TfmLinkProp& d) {
            QCOMPARE(d.windowTitle(), QString("Link properties"));
            QCOMPARE(d.laCaption->text(), QString("join tables: A (X) and B"));
            QCOMPARE(d.laLeftField->text(), QString("ID"));
            QCOMPARE(d.laRightField->text(), QString("A_ID"));
            QCOMPARE(d.chLeftOuter->text(), QString("Include all from A"));
            QCOMPARE(d.chRightOuter->text(), QString("Include all from B"));
            QStringList operators;
            for (int i = 0; i < d.cbConditions->count(); ++i)
                operators << d.cbConditions->itemText(i);
            QCOMPARE(operators, (QStringList{"=", "<>", "<", "<=", ">", ">="}));
            // The dialog is checked to be at least 360 px wide.
            QVERIFY(d.width() >= 360);
            // Both boxes may be ticked: the flavour allows full outer joins.
            d.chLeftOuter->click();
            d.chRightOuter->click();
            QVERIFY(d.chLeftOuter->isChecked() && d.chRightOuter->isChecked());
        },
        false);
    f.Canvas().ShowLinkProperties(*f.Canvas().LinkList().front());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.Canvas().JoinList().front()->JoinType, qjtInner); // cancelled
    // Execute refuses a null link by throwing std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, dialog.Execute(nullptr));
}

void TstQBLinks::bendPoints() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    TQBTable& b = f.Add("B");
    // Moving B to (500,300) leaves a long middle segment with room for a bend point.
    b.SetBounds(QRect(500, 300, b.Width(), b.Height()));
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    TQBLink& link = *f.Canvas().LinkList().front();
    // The same popup menu object serves every right click in this test.
    QMenu& menu = *f.Canvas().PopupMenu();

    // On a short stub there is no room for a point.
    f.Click(QPoint(link.Points()[0].x() + 5, link.Points()[0].y()), Qt::RightButton);
    TriggerMenuItem(menu, "Insert point");
    QCOMPARE(link.PointCount(), 4);

    const QPoint middle = MiddleOf(link);
    // Before the insert, the middle of the link hit-tests as qbhRows; afterwards the new point at
    // index 2 hit-tests as qbhBendPoint, and the count is five.
    QCOMPARE(link.HitTest(middle), int(qbhRows));
    f.Click(middle, Qt::RightButton);
    TriggerMenuItem(menu, "Insert point");
    QCOMPARE(link.PointCount(), 5);
    QCOMPARE(link.Points()[2], middle);
    QCOMPARE(link.HitTest(middle), int(qbhBendPoint));

    // Dragged elsewhere, the point stays there and the ends face it.
    const QPoint elsewhere(300, 500);
    // Dragging the bend point moves it, and each end then faces it: A's anchor stays on A's right
    // edge, while B's moves to B's left edge.
    f.Drag(middle, elsewhere);
    QCOMPARE(link.Points()[2], elsewhere);
    QCOMPARE(link.Points()[0].x(), a.Left() + a.Width());
    QCOMPARE(link.Points()[4].x(), b.Left()); // the bend point lies left of B

    f.Click(elsewhere, Qt::RightButton);
    QCOMPARE(MenuItems(menu), (QStringList{"Delete point", "-", "Delete link", "Property"}));
    TriggerMenuItem(menu, "Delete point");
    QCOMPARE(link.PointCount(), 4);
    // With the point gone, four points remain at indices 0 to 3, so GetPoint(4) throws
    // std::out_of_range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, link.GetPoint(4));
}

void TstQBLinks::anchorsFollowWindows() {
    TCanvasFixture f;
    TQBTable& a = f.Add("A");
    TQBTable& b = f.Add("B");
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    TQBLink& link = *f.Canvas().LinkList().front();
    // B entirely left of A: the link leaves A's left edge and enters B's right edge.
    a.SetBounds(QRect(600, 100, a.Width(), a.Height()));
    b.SetBounds(QRect(100, 100, b.Width(), b.Height()));
    QCOMPARE(link.Points()[0].x(), a.Left());
    // In a plain link, point 3 is the second window's anchor.
    QCOMPARE(link.Points()[3].x(), b.Left() + b.Width());
    // Collapsed: the middle of the caption strip.
    a.SetExpanded(false);
    // When collapsed, the anchor is at the vertical middle of the caption strip, since the rows
    // are hidden.
    QCOMPARE(link.Points()[0].y(), a.Top() + a.CaptionHeight() / 2);
    a.SetExpanded(true);
    // A row scrolled out of view anchors to the caption (above) or the bottom frame (below).
    f.Canvas().AddTable("WIDE", "", QPoint(0, 0), true, f.Schema().at("WIDE"));
    TQBTable& wide = f.Window("WIDE");
    wide.SetBounds(QRect(100, 400, wide.Width(), wide.Height()));
    // CreateLink makes the link directly between two given rows, without a drag.
    f.Canvas().CreateLink(a, wide, f.Row("A", "SMALL"), f.Row("WIDE", "F12"));
    TQBLink& toWide = *f.Canvas().LinkList().back();
    auto middle = [](const QRect& r) { return r.top() + r.height() / 2; };
    const QRect bottomFrame(wide.Left(), wide.Top() + wide.Height() - TQBTable::BorderWidth(),
                            wide.Width(), TQBTable::BorderWidth());
    // F12 is row 11 of WIDE; with TopIndex 0 it is below the visible rows, so its anchor is the
    // middle of the bottom frame strip.
    QCOMPARE(toWide.Points()[3].y(), middle(bottomFrame));
    wide.SetTopIndex(6);
    // With TopIndex 6, F12 is scrolled into view and anchors at the middle of its own row
    // rectangle.
    QCOMPARE(toWide.Points()[3].y(), middle(wide.RowRect(11)));
    f.Canvas().CreateLink(a, wide, f.Row("A", "ID"), f.Row("WIDE", "F1"));
    // F1, row 0, is now above the first visible row, so its anchor is the middle of the caption.
    QCOMPARE(f.Canvas().LinkList().back()->Points()[3].y(), middle(wide.CaptionRect()));
}

void TstQBLinks::linkTheModelCannotBindIsRemoved() {
    TCanvasFixture f;
    f.Add("A");
    TQBTable& b = f.Add("B");
    // The model loses B behind the canvas's back.
    f.Parser().Tables().Remove(f.Parser().Tables().FindByAlias("B"));
    // The message is raised during the drop, so the answer object must exist before the link is
    // drawn.
    TModalAnswer ok(QMessageBox::Ok);
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    QVERIFY(ok.Answered());
    QVERIFY2(ok.Text().contains("B"), qPrintable(ok.Text()));
    QVERIFY(f.Canvas().LinkList().empty());
    QVERIFY(f.Canvas().JoinList().empty());
    QCOMPARE(f.Parser().Joins().Count(), 0);
    // The failed link removes only itself; the B window is not marked for deletion.
    QVERIFY(!b.Deleting());
}

void TstQBLinks::rowsScrollWhileALinkIsDraggedNearTheEdge() {
    TCanvasFixture f;
    f.Add("A");
    TQBTable& wide = f.Add("WIDE");
    QCOMPARE(wide.TopIndex(), 0);
    // The drag starts on A.ID and is moved 20 px first so it counts as a link drag.
    const QPoint start = TCanvasFixture::RowTextPoint(f.Row("A", "ID"));
    f.Press(start);
    f.MoveHeld(start + QPoint(20, 0));
    // Resting just above the bottom of the window's rows.
    const QPoint nearBottom(wide.RowsRect().center().x(),
                            wide.RowsRect().top() + wide.RowsRect().height() - 3);
    f.MoveHeld(nearBottom);
    // Scrolling is driven by time while the pointer rests, so QTRY_VERIFY spins the event loop
    // until TopIndex reaches 2.
    QTRY_VERIFY(wide.TopIndex() >= 2);
    f.Release(nearBottom);
    // The row under the pointer at the release is the one linked.
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
    const TQBListItem& linked = f.Canvas().LinkList().front()->Item2();
    QCOMPARE(linked.Table, &wide);
    // Because the rows scrolled, the row under the pointer at release is one of WIDE's lower rows,
    // at index 6 or later.
    QVERIFY(wide.IndexOf(&linked) >= 6);
}

void TstQBLinks::applicationMayRefuseLinks() {
    TCanvasFixture f;
    f.Add("A");
    f.Add("B");
    bool accept = false;
    int asked = 0;
    // OnAddRemoveLink is asked once for each add and each remove, and setting ok to false refuses
    // the change.
    f.Canvas().OnAddRemoveLink = [&](TQBLink&, TQBAction, bool& ok) {
        ++asked;
        ok = accept;
    };
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    // The refused first link leaves nothing in the canvas or the parser.
    QCOMPARE(asked, 1);
    QVERIFY(f.Canvas().LinkList().empty());
    QVERIFY(f.Canvas().JoinList().empty());
    QCOMPARE(f.Parser().Joins().Count(), 0);
    accept = true;
    f.DrawLink(f.Row("A", "ID"), f.Row("B", "A_ID"));
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
    accept = false;
    f.Click(MiddleOf(*f.Canvas().LinkList().front()));
    {
        TModalAnswer yes(QMessageBox::Yes);
        f.Key(Qt::Key_Delete);
    }
    QCoreApplication::processEvents();
    // The calls are the refused add, the accepted add and the refused remove: three in all, and
    // the link and its condition stay.
    QCOMPARE(asked, 3);
    QCOMPARE(f.Canvas().LinkList().size(), size_t(1));
    QCOMPARE(f.Parser().Joins().Count(), 1);
}

QTEST_MAIN(TstQBLinks)
#include "tst_QBLinks.moc"
